#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/device/port_model.h"

namespace talvern::sim {

// System-wide settings the hub stores.
struct SystemSettings {
    bool power_management_off = false;
    bool ac_disconnect_select = false;
    bool port_knockoff_enable = true;
    std::uint16_t limit_both_supplies = 370;
    std::uint16_t limit_supply_1 = 185;
    std::uint16_t limit_supply_2 = 185;
    std::string name = fit_text("KRV824U");  // always ten bytes

    bool operator==(const SystemSettings&) const = default;
};

// What cannot be changed while the hub runs.
struct HubIdentity {
    int port_count = 24;                    // 8, 16 or 24
    std::uint8_t firmware_revision = 0x23;  // high nibble major, low nibble minor: 2.3
    std::uint8_t poe_id_revision = 0x13;    // bits 7-3 major, bits 2-0 minor: 2.3
    std::string part_number = "KRV824U-24";
    PortTiming timing{};
};

// The simulated hub, without any I/O: settings (running and saved to flash),
// the ports with their devices, and the readings. Time only moves through
// `advance`/`advance_to`. Ports are numbered 0 to port_count()-1 here (the
// serial wire's numbering); a number out of range throws std::out_of_range.
class HubModel {
public:
    explicit HubModel(const HubIdentity& identity = {});

    // --- time
    void advance(std::int64_t micros);
    // Moves to the absolute time `micros` (since the model was made); an
    // earlier time is ignored. Several users can share one model this way.
    void advance_to(std::int64_t micros);
    std::int64_t now() const { return now_; }

    // --- identity and status
    int port_count() const { return identity_.port_count; }
    std::uint8_t firmware_revision() const { return identity_.firmware_revision; }
    void set_firmware_revision(std::uint8_t revision) { identity_.firmware_revision = revision; }
    std::uint8_t poe_id_revision() const { return identity_.poe_id_revision; }
    const std::string& part_number() const { return identity_.part_number; }
    std::uint8_t status_code() const { return status_code_; }
    void set_status_code(std::uint8_t code) { status_code_ = code; }
    // Sum of the ports' power, in tenths of a watt.
    std::uint16_t total_power_dw() const;

    // --- system settings
    const SystemSettings& system() const { return system_; }
    void set_system(const SystemSettings& settings);
    const std::string& system_name() const { return system_.name; }
    void set_system_name(const std::string& name) { system_.name = fit_text(name); }

    // --- port settings
    const PortSettings& port_settings(int port) const;
    void set_port_settings(int port, const PortSettings& settings);
    bool port_enabled(int port) const { return port_settings(port).enabled; }
    void set_port_enabled(int port, bool enabled);
    // Switches every port on or off.
    void set_all_ports_enabled(bool enabled);
    bool all_ports_enabled() const;
    const std::string& port_description(int port) const { return port_settings(port).description; }
    void set_port_description(int port, const std::string& description);
    bool port_legacy_detection(int port) const { return port_settings(port).legacy_detection; }
    void set_port_legacy_detection(int port, bool on);
    Priority port_priority(int port) const { return port_settings(port).priority; }
    void set_port_priority(int port, Priority priority);
    std::uint16_t port_power_limit_mw(int port) const { return port_settings(port).power_limit_mw; }
    void set_port_power_limit_mw(int port, std::uint16_t limit);

    // --- powered devices
    void attach_device(int port, const PoweredDevice& device);
    void detach_device(int port);
    const std::optional<PoweredDevice>& device(int port) const;

    // --- readings
    const PortReading& reading(int port) const;
    PortMode port_mode(int port) const { return reading(port).mode; }
    int port_class(int port) const { return reading(port).detected_class; }
    std::uint16_t port_power_mw(int port) const { return reading(port).power_mw; }
    std::uint16_t port_voltage_dv(int port) const { return reading(port).voltage_dv; }
    std::uint16_t port_current_ma(int port) const { return reading(port).current_ma; }
    std::uint32_t port_resistance_ohm(int port) const;

    // --- actions
    // Restart: the settings saved to flash become the running settings (so
    // unsaved changes are lost) and every port starts its walk over.
    void reset();
    // Saves the running settings to flash.
    void save_to_flash();
    // Puts the factory settings into flash and into the running settings.
    void restore_factory_defaults();
    // The factory settings.
    static SystemSettings factory_system();
    static PortSettings factory_port();

private:
    PortModel& port(int index);
    const PortModel& port(int index) const;
    void load_saved();

    HubIdentity identity_;
    std::int64_t now_ = 0;
    std::uint8_t status_code_ = 0;
    SystemSettings system_;
    std::vector<PortModel> ports_;
    SystemSettings saved_system_;
    std::vector<PortSettings> saved_ports_;
};

}  // namespace talvern::sim

#pragma once

#include <cstdint>
#include <string>

namespace talvern {

// The hub's system-wide settings, as System Write sends them and System Read
// reports them.
struct SystemSettings {
    bool power_management_off = false;
    bool ac_disconnect = false;
    bool port_knockoff = false;
    std::uint16_t limit_both_supplies = 0;  // W
    std::uint16_t limit_supply_1 = 0;
    std::uint16_t limit_supply_2 = 0;
    std::string name;  // ten characters on the wire
    bool operator==(const SystemSettings&) const = default;
};

// Calibrations a System Write asks the hub to run once.
struct Calibration {
    bool voltage = false;
    bool current = false;
};

// The answer to System Read: the settings and the unit's readings.
struct SystemStatus {
    SystemSettings settings;
    std::uint16_t total_power_dw = 0;  // tenths of a watt
    std::uint8_t status_code = 0;
    std::uint8_t firmware_revision = 0;  // high nibble major, low nibble minor
    std::uint8_t poe_id_revision = 0;    // bits 7-3 major, bits 2-0 minor
    std::uint8_t port_count = 0;
    bool operator==(const SystemStatus&) const = default;
};

// One port's settings, as Port Write sends them and Port Read reports them.
struct PortSettings {
    bool enabled = false;
    bool legacy_detection = false;
    int priority = 0;  // 1 to 3 on the wire's top two bits of the mode byte
    std::uint16_t power_limit_mw = 0;
    bool bypass_detection = false;
    bool bypass_classification = false;
    bool bypass_powerup = false;
    std::string description;  // ten characters on the wire
    bool operator==(const PortSettings&) const = default;
};

// The answer to Port Read: the port's settings and readings.
struct PortStatus {
    PortSettings settings;
    std::uint16_t power_mw = 0;
    std::uint16_t voltage_dv = 0;  // tenths of a volt
    std::uint16_t current_ma = 0;
    std::uint8_t detected_class = 0;  // 0 to 7
    std::uint8_t mode = 0;
    bool operator==(const PortStatus&) const = default;
};

// The answer to Port Debug Read.
struct PortDebug {
    std::uint16_t resistance_2ohm = 0;    // discovery resistance, in units of 2 ohm
    std::uint16_t class_current_dma = 0;  // classification current, tenths of a mA
    bool operator==(const PortDebug&) const = default;
};

// The telemetry the hub sends unasked after a restart.
struct StatusTelemetry {
    bool needs_programming = false;
    bool operator==(const StatusTelemetry&) const = default;
};

}  // namespace talvern

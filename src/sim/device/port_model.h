#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace talvern::sim {

// Operating mode codes a port reports.
enum class PortMode : std::uint8_t {
    off = 0,  // disabled or reset
    discoveryR = 1,
    discoveryC = 2,
    classification = 3,
    rampUp = 4,
    rampDown = 5,
    samplingCurrent = 8,  // powered
};

// Port priority; the numbers are those of the wire and of the MIB.
enum class Priority : std::uint8_t { none = 0, critical = 1, high = 2, low = 3 };

// Length of the system name and of every port description, in bytes.
inline constexpr std::size_t textLength = 10;

// Pads `text` with blanks, or cuts it, to exactly ten bytes.
std::string fit_text(const std::string& text);

// What the hub stores for one port.
struct PortSettings {
    bool enabled = true;
    bool legacy_detection = false;
    Priority priority = Priority::low;
    std::uint16_t power_limit_mw = 15400;
    bool bypass_detection = false;
    bool bypass_classification = false;
    bool bypass_powerup = false;
    std::string description = std::string(textLength, ' ');  // always ten bytes

    bool operator==(const PortSettings&) const = default;
};

// A device plugged into a port.
struct PoweredDevice {
    int pd_class = 0;                // 0 to 4
    std::uint16_t draw_mw = 0;       // power drawn once powered
    std::uint16_t voltage_dv = 480;  // port voltage while powered, tenths of a volt
    bool legacy = false;             // legacy signature: found only with legacy detection on

    // Current drawn while powered, in milliamperes.
    std::uint16_t current_ma() const;
    bool operator==(const PoweredDevice&) const = default;
};

// How long each step of a port's walk lasts, in microseconds.
struct PortTiming {
    std::int64_t discovery_r = 400'000;
    std::int64_t discovery_c = 400'000;
    std::int64_t classification = 300'000;
    std::int64_t ramp_up = 500'000;
    std::int64_t ramp_down = 300'000;
};

// What a port measures and reports right now.
struct PortReading {
    PortMode mode = PortMode::off;
    int detected_class = 0;  // 0 to 4; 0 until classified
    std::uint16_t power_mw = 0;
    std::uint16_t voltage_dv = 0;  // tenths of a volt
    std::uint16_t current_ma = 0;
    std::uint16_t resistance_2ohm = 0;    // last discovery resistance, in units of 2 ohms
    std::uint16_t class_current_dma = 0;  // last classification current, tenths of a milliampere
};

// One port: its settings, its device and its walk through the modes. An
// enabled port with a device goes discovery R, discovery C, classification,
// ramp-up and then samples current while powered; without a device (or
// with a device it may not power) it keeps detecting. A disabled port is off.
class PortModel {
public:
    explicit PortModel(const PortTiming& timing = {}) : timing_(timing) {}

    const PortSettings& settings() const { return settings_; }
    // Applies new settings; the walk starts over when the port is switched
    // on, is switched off, or detection rules change.
    void set_settings(const PortSettings& settings);

    const std::optional<PoweredDevice>& device() const { return device_; }
    void attach(const PoweredDevice& device);
    void detach();

    // Starts the walk over, as after a power cycle.
    void restart();
    // Moves the port `micros` microseconds on.
    void advance(std::int64_t micros);

    const PortReading& reading() const { return reading_; }

private:
    void enter(PortMode mode);
    void step();
    bool device_found() const;
    bool within_limit() const;
    PortMode power_up() const;
    std::int64_t duration(PortMode mode) const;

    PortTiming timing_;
    PortSettings settings_;
    std::optional<PoweredDevice> device_;
    PortReading reading_;
    std::int64_t left_ = 0;  // time left in the current mode
};

}  // namespace talvern::sim

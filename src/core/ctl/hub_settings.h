#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/state/link_state.h"

namespace talvern {

class Console;

// One port's settings as the window holds them. A value the link does not
// read is missing: over SNMP only the enable and the description are read.
struct PortSettings {
    bool enabled = false;
    std::string description;      // Windows-1252, without its padding
    std::optional<int> priority;  // 0 critical, 1 high, 2 low
    std::optional<int> limit_mw;  // 0 to 65535
    std::optional<bool> legacy_detect;
    std::optional<bool> bypass_detection;
    std::optional<bool> bypass_classification;
    std::optional<bool> bypass_powerup;

    bool operator==(const PortSettings&) const = default;
};

// The hub's settings that a backup keeps.
struct HubSettings {
    std::string name;  // Windows-1252, without its padding
    int port_count = portCount;
    std::array<PortSettings, portCount> ports{};
};

// What the window shows of the hub's settings; `serial` tells which link loaded them.
HubSettings settings_in_window(const Console& console, bool serial);
// Puts the settings into the window's controls, as the operator would, for
// "Send Port Control" to write them.
void put_settings_in_window(Console& console, const HubSettings& settings);

// The settings as a backup file: JSON with the format's name and version.
std::string settings_json(const HubSettings& settings);
struct ReadSettings {
    HubSettings settings;
    std::string error;  // not empty: the file is refused, with this reason
};
ReadSettings read_settings_json(const std::string& text);

// The first setting of `wanted` that `shown` holds otherwise, as a sentence;
// "" when all agree. A value missing on either side is not compared.
std::string settings_difference(const HubSettings& wanted, const HubSettings& shown);

}  // namespace talvern

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/protocol/hub_values.h"

namespace talvern {

class Console;
class MainForm;

// A control's text as the 16-bit field the hub expects: -32768 to 65535, so
// a value the hub sent (read back as unsigned) goes back bit for bit.
std::optional<std::uint16_t> parse_word(const std::string& text);

// The system settings as the window shows them. A power limit that is not a
// number the frame can carry is reported to the operator, and nothing returned.
std::optional<SystemSettings> system_settings_from_window(Console& console);
// The calibrations the window asks for; each is asked for once, so the boxes
// are cleared.
Calibration take_calibration_request(MainForm& form);
// Port p's settings as the window shows them; the bypass of classification
// and power-up counts only with power management off.
std::optional<PortSettings> port_settings_from_window(Console& console, std::size_t p);

}  // namespace talvern

#pragma once

#include <functional>
#include <string>

namespace talvern {

class Console;
struct PowerSample;

// Turns a text of the hub (Windows-1252 bytes) into the output's encoding.
using OutputText = std::function<std::string(const std::string& hub_text)>;

// The system values and the table of the ports, as the window shows them.
std::string status_text(Console& console, const OutputText& convert);
// The same as one JSON document: numbers as numbers, units in the key names.
std::string status_json(Console& console, const std::string& link, const OutputText& convert);
// One line of watch: the time of the sweep, the unit's power and how many
// ports are in each state.
std::string watch_line(const PowerSample& sample);

// A text of the hub without the blanks and NULs that pad it to its field.
std::string trimmed_hub_text(const std::string& text);

}  // namespace talvern

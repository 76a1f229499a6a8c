#pragma once

#include <string>

namespace talvern {

class Console;

// Reads the 20 scan ranges of section "TCP_IP" of the settings file into
// scan_ranges; a range whose key is missing keeps its fields.
void read_scan_ranges(Console& console);

// Splits "a.b.c.d.e." into the fields of range k: each "." closes a field,
// text after the last "." is ignored.
void split_scan_range(Console& console, int k, const std::string& value);

}  // namespace talvern

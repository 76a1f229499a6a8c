#pragma once

#include <optional>
#include <string>

namespace talvern {

class Console;

// Reads the 20 scan ranges of section "TCP_IP" of the settings file into
// scan_ranges; a range whose key is missing keeps its fields.
void read_scan_ranges(Console& console);

// Splits "a.b.c.d.e." into the fields of range k: each "." closes a field,
// text after the last "." is ignored.
void split_scan_range(Console& console, int k, const std::string& value);

// The last-octet bounds of range k, ascending; nothing when the range is
// not valid (one of its first four fields is empty).
struct RangeBounds {
    int low;
    int high;
};
std::optional<RangeBounds> scan_range_bounds(const Console& console, int k);

// The address of range k with `last` as its last octet: the numbers of the
// first three fields, then `last`, in decimal without leading zeros (a field
// typed "001" gives 1), as agents' addresses are written.
std::string scan_range_address(const Console& console, int k, int last);

}  // namespace talvern

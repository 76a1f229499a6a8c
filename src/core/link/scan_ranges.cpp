#include "core/link/scan_ranges.h"

#include <cctype>

#include "core/console/console.h"
#include "core/platform/profile.h"

namespace talvern {

namespace {

const std::string& field(const Console& console, int k, int index) {
    return console.state.scan_ranges[static_cast<std::size_t>(5 * k + index)];
}

// The leading digits of a field as a number; none reads as 0. Leading zeros
// count for nothing ("001" is 1). A hand-edited file may hold long runs of
// digits: nine significant ones are enough for any octet and cannot overflow.
int field_number(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == '0') ++i;
    int value = 0;
    for (int digits = 0; i < text.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(text[i]));
         ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

void split_scan_range(Console& console, int k, const std::string& value) {
    std::string text;
    int index = 0;
    for (const char c : value) {
        if (c != '.') {
            text += c;
            continue;
        }
        if (index < 5) console.state.scan_ranges[static_cast<std::size_t>(5 * k + index)] = text;
        ++index;
        text.clear();
    }
}

void read_scan_ranges(Console& console) {
    for (int k = 0; k < LinkState::scanRangeCount; ++k) {
        const std::string value =
            console.platform.profile.read(console.state.ipset_path, "TCP_IP", "IP_" + std::to_string(k), "", 255);
        split_scan_range(console, k, value);
    }
}

std::optional<RangeBounds> scan_range_bounds(const Console& console, int k) {
    for (int i = 0; i < 4; ++i)
        if (field(console, k, i).empty()) return std::nullopt;
    const int start = field_number(field(console, k, 3));
    const std::string& end_text = field(console, k, 4);
    if (end_text.empty()) return RangeBounds{start, start};
    const int end = field_number(end_text);
    return end > start ? RangeBounds{start, end} : RangeBounds{end, start};
}

std::string scan_range_address(const Console& console, int k, int last) {
    std::string address;
    for (int i = 0; i < 3; ++i) address += std::to_string(field_number(field(console, k, i))) + ".";
    return address + std::to_string(last);
}

}  // namespace talvern

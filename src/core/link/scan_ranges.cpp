#include "core/link/scan_ranges.h"

#include "core/app/console.h"
#include "core/platform/profile.h"

namespace talvern {

void split_scan_range(Console& console, int k, const std::string& value) {
    std::string field;
    int index = 0;
    for (const char c : value) {
        if (c != '.') {
            field += c;
            continue;
        }
        if (index < 5) console.state.scan_ranges[static_cast<std::size_t>(5 * k + index)] = field;
        ++index;
        field.clear();
    }
}

void read_scan_ranges(Console& console) {
    for (int k = 0; k < LinkState::scanRangeCount; ++k) {
        const std::string value =
            console.platform.profile.read(console.state.ipset_path, "TCP_IP", "IP_" + std::to_string(k), "", 255);
        split_scan_range(console, k, value);
    }
}

}  // namespace talvern

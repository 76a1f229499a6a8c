#pragma once

namespace talvern {

class Console;

// The auto-scan of the IP ranges: asks every address of the valid ranges
// for the hub's part number and lists the hubs that answer, in address order.
void scan_ip_ranges(Console& console);

}  // namespace talvern

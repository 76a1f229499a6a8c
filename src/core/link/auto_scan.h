#pragma once

namespace talvern {

class Console;

// "Auto Scan" in the link dialog: scans the COM ports or the IP ranges, as
// the connection type says, with the dialog locked and its progress bar shown.
void on_auto_scan_click(Console& console);

}  // namespace talvern

#pragma once

namespace talvern {

class Console;

// The auto-scan of COM1 to COM16: a port whose device answers the pre-probe
// is passed over; one that answers Identify like a hub is listed.
void scan_com_ports(Console& console);

}  // namespace talvern

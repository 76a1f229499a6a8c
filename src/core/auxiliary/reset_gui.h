#pragma once

namespace talvern {

class Console;

// "Reset GUI": on the serial link, puts the link and the window back into a
// working state and asks the hub for its status; on the SNMP link, ends a
// running port-enable batch.
void reset_gui(Console& console);

// Closes the serial port if it is open and opens it again. When it cannot be
// opened: false, the operator told which port failed and why, and the link
// left idle with nothing queued and the poll stopped.
bool reopen_serial_port(Console& console);

}  // namespace talvern

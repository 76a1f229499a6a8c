#pragma once

namespace talvern {

class Console;

// Disables the operator commands of the main window while a long operation runs.
void lock_controls(Console& console);
// Enables them again (the download buttons only on the serial link) and
// clears the port-enable batch's per-port marks.
void unlock_controls(Console& console);

}  // namespace talvern

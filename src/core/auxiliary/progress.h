#pragma once

namespace talvern {

class Console;

// Shows the progress window (not modal) at `value` of 24.
void show_progress(Console& console, int value);
void set_progress(Console& console, int value);
void hide_progress(Console& console);
// Its "Cancel": ends the SNMP port-enable batch and hides the window.
void on_progress_cancel(Console& console);

}  // namespace talvern

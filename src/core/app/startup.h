#pragma once

namespace talvern {

class Console;

constexpr const char* companionWindowTitle = "Hubkeeper";

// The main window's load handler: defaults, the companion check, the link
// dialog, then the serial or the SNMP link.
void load_main_window(Console& console);
// The menu entry "Exit".
void exit_program(Console& console);
// The main window was closed.
void unload_main_window(Console& console);

}  // namespace talvern

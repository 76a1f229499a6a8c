#pragma once

namespace talvern {

class Console;

// Connects every control, timer and port event of a console to its handler.
// Whoever builds a console calls it once, before the console runs.
void wire_console(Console& console);

}  // namespace talvern

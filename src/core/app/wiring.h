#pragma once

namespace talvern {

class Console;

// Connects the controls, timers and the serial port of a console to their handlers.
void wire_handlers(Console& console);

}  // namespace talvern

#pragma once

namespace talvern {

class Console;

// Connects the port and system panels and the description dialogs to their handlers.
void wire_panels(Console& console);

}  // namespace talvern

#pragma once

namespace talvern {

class Console;

// Connects "Reset GUI", "About" and the auxiliary windows to their handlers.
void wire_auxiliary_windows(Console& console);

}  // namespace talvern

#pragma once

namespace talvern {

class Console;

// "Linking" in the link dialog: takes the chosen hub and hides the dialog,
// or tells the operator that no hub answered and leaves it open.
void on_linking_click(Console& console);

}  // namespace talvern

#pragma once

namespace talvern {

class Console;

// "Set Link": closes the link in use, lets the operator choose a link in the
// link dialog and sets it up, of either type.
void set_link(Console& console);

}  // namespace talvern

#pragma once

namespace talvern {

class Console;

// The menu entry "About": shows the About box modally until its "OK".
void show_about_box(Console& console);

}  // namespace talvern

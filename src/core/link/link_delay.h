#pragma once

namespace talvern {

class Console;

// The link dialog's Delay: waits `seconds` while the event loop runs. A wait
// that spans midnight ends at the first check after it.
void link_delay(Console& console, float seconds);

}  // namespace talvern

#pragma once

class QStatusBar;

namespace talvern {
class Console;
}

namespace talvern::qt {

// The status line of the main window, refreshed twice a second: the link in
// use, the time since the hub's last good reply and the checksum errors (bold
// and dark red while it warns); the unit's total power; and, while readings
// are being recorded, the file they go to. Each part has an accessible name
// ("Link status", "Total power", "Recording") and says its text as its
// accessible description; the power and recording parts hide while empty.
void add_status_line(const Console& console, QStatusBar& bar);

}  // namespace talvern::qt

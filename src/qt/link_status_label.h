#pragma once

class QLabel;
class QWidget;

namespace talvern {
class Console;
}

namespace talvern::qt {

// The status line of the main window: the link in use, the time since the
// hub's last good reply and the checksum errors, refreshed twice a second;
// bold and dark red while it warns.
QLabel* make_link_status_label(const Console& console, QWidget* parent);

}  // namespace talvern::qt

#pragma once

class QWidget;

namespace talvern {
class MainForm;
}

namespace talvern::qt {

// The tab "Port Description": port commands, the 24 port frames in two
// columns of twelve, "Send Port Control", the LED key and the note.
QWidget* make_port_tab(MainForm& form, QWidget* parent);

}  // namespace talvern::qt

#pragma once

class QWidget;

namespace talvern {
class MainForm;
}

namespace talvern::qt {

// The column beside the tabs: system setup and control, system info,
// system/port parameters, download, the log, the hub list and the legacy note.
QWidget* make_system_frames(MainForm& form, QWidget* parent);

}  // namespace talvern::qt

#pragma once

#include <QTemporaryDir>
#include <memory>

namespace talvern::qt {

// Whether Qt has a screen to show windows on: a platform chosen in
// QT_QPA_PLATFORM, an X display or a Wayland display.
bool display_available();

// Qt keeps its runtime files in XDG_RUNTIME_DIR and warns when it is not
// set. When it is not, this points it at a private temporary folder that
// lives as long as the object; make it before the application object.
class RuntimeFolder {
public:
    RuntimeFolder();

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

}  // namespace talvern::qt

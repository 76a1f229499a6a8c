#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/platform/file_locations.h"

namespace talvern::qt {

// The files a program of the console uses: its own folder (the
// executable's), its settings file and its MIB folder.
struct ProgramFiles {
    std::string folder;
    SettingsFile settings;
    std::string mib_folder;
};

// The files of the running program; `ini_option` is what --ini names, if
// anything. Call it once the application object exists.
ProgramFiles program_files(const std::string& ini_option);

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

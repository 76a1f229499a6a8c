/*
 * Finds where the running program's files are and prepares the process environment for Qt: whether
 * a display exists, and a runtime folder when none is set.
 */
#include "qt/gui_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace talvern::qt {

ProgramFiles program_files(const std::string& ini_option) {
    const SystemEnvironment environment;
    ProgramFiles files;
    // applicationDirPath needs the application object, hence the rule to call this after it
    // exists.
    files.folder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    files.settings = locate_settings_file(files.folder, ini_option, environment);
    files.mib_folder = locate_mib_folder(files.folder, environment);
    return files;
}

bool display_available() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

RuntimeFolder::RuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    // A temporary folder is readable by its owner only, as the runtime folder must be.
    folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/talvern-runtime-XXXXXX"));
    // If the folder could not be made, XDG_RUNTIME_DIR stays unset.
    if (folder_->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_->path()));
}

}  // namespace talvern::qt

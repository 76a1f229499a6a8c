#pragma once

#include <QApplication>
#include <QInputDevice>

namespace talvern::qt {

// The one application object of the test program, made on first use.
inline QApplication& test_application() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    // Qt's list of input devices must outlive the application object, whose
    // children include the keyboard that key events create: made first, it
    // goes last at exit.
    [[maybe_unused]] static const auto devices = QInputDevice::devices();
    static QApplication app(argc, argv);
    return app;
}

}  // namespace talvern::qt

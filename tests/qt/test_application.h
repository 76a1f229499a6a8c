#pragma once

#include <QApplication>

namespace talvern::qt {

// The one application object of the test program, made on first use. It
// lives until the process ends: destroyed among the exit handlers, it would go
// before Qt's own static objects (the input devices a simulated key press
// makes), whose destructors then crash.
inline QApplication& test_application() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace talvern::qt

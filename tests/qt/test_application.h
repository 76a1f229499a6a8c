#pragma once

#include <QApplication>

namespace talvern::qt {

// The one application object of the test program, made on first use.
inline QApplication& test_application() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt 6.4 crashes at exit tearing down the input devices
    // that simulated key presses create when the application is a static object.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace talvern::qt

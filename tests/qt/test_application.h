#pragma once

#include <QApplication>

namespace talvern::qt {

// The one application object of the test program, made on first use. It is
// never destroyed: Qt's input devices, made by the first key event, would
// otherwise be torn down after parts of the application at exit and crash.
inline QApplication& test_application() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace talvern::qt

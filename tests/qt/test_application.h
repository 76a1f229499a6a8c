#pragma once

#include <QApplication>

namespace talvern::qt {

// The one application object of the test program, made on first use.
inline QApplication& test_application() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace talvern::qt

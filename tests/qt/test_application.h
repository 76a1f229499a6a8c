#pragma once

#include <QApplication>
#include <QInputDevice>

namespace talvern::qt {

// The one application object of the test program, made on first use. Qt's
// list of input devices is made with it, so that the list outlives the
// application at exit: a keyboard device that QTest adds later belongs to
// the application and leaves that list when the application goes.
inline QApplication& test_application() {
    struct Application {
        int argc = 1;
        char name[9] = "qt_tests";
        char* argv[2] = {name, nullptr};
        QApplication app{argc, argv};
        Application() { QInputDevice::primaryKeyboard(); }
    };
    static Application application;
    return application.app;
}

}  // namespace talvern::qt

#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace talvern::testing {

// The one Qt application object of the test program.
inline void ensure_qt_app() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "integration_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// Runs Qt events until `done` holds or `timeout_ms` of real time passed.
inline bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

inline void pump_for(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace talvern::testing

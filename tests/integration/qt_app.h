#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputDevice>
#include <QTimer>
#include <functional>

namespace talvern::testing {

// The one Qt application object of the test program.
inline void ensure_qt_app() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "integration_tests";
    static char* argv[] = {name, nullptr};
    // Qt's list of input devices must outlive the application object, whose
    // children include the keyboard that key events create: made first, it
    // goes last at exit.
    [[maybe_unused]] static const auto devices = QInputDevice::devices();
    static QApplication app(argc, argv);
}

// Runs Qt events until `done` holds or `timeout_ms` of real time passed.
// A turn sleeps until the next event; a 5 ms timer wakes it to look at `done`.
inline bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs Qt events for `ms` of real time.
inline void pump_for(int ms) {
    pump_until([] { return false; }, ms);
}

}  // namespace talvern::testing

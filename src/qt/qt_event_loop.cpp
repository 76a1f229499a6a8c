#include "qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QThread>
#include <QTime>

namespace talvern::qt {

QtEventLoop::QtEventLoop() {
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
}

QtEventLoop::~QtEventLoop() = default;

double QtEventLoop::time_of_day() const { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

std::string QtEventLoop::clock_text() const {
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
}

WallTime QtEventLoop::wall_time() const {
    const QDateTime now = QDateTime::currentDateTime();
    return {static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0, now.offsetFromUtc()};
}

void QtEventLoop::process_events(int max_wait_ms) {
    if (max_wait_ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // The deadline is an event too, so a turn with nothing else to do ends
    // when it fires.
    deadline_.start(max_wait_ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    deadline_.stop();
}

EventLoop::TimerId QtEventLoop::start_timer(int interval_ms, std::function<void()> tick) {
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
    timer->start(interval_ms);
    const TimerId id = next_id_++;
    timers_.emplace(id, std::move(timer));
    return id;
}

void QtEventLoop::stop_timer(TimerId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // A tick handler may stop its own timer: delete it once the tick is over.
    QTimer* timer = it->second.release();
    timers_.erase(it);
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
}

void QtEventLoop::sleep_ms(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace talvern::qt

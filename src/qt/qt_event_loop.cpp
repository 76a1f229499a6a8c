#include "qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace talvern::qt {

namespace {

// Holds back socket events (received serial data, for one) during a
// blocking wait; the socket stays readable, so they come again after it.
// Not every event dispatcher honours ExcludeSocketNotifiers.
class SocketEventHold : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::SockAct || event->type() == QEvent::SockClose) return true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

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
    const TimerId id = next_id_++;
    QObject::connect(timer.get(), &QTimer::timeout, [this, id] { on_timeout(id); });
    timer->start(interval_ms);
    timers_.emplace(id, Entry{std::move(timer), std::move(tick)});
    return id;
}

void QtEventLoop::on_timeout(TimerId id) {
    if (blocking_ > 0) {
        missed_.insert(id);
        return;
    }
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // The tick may stop its own timer: run a copy.
    const std::function<void()> tick = it->second.tick;
    tick();
}

// A timer that fell due during a blocking wait ticks once, from the loop.
void QtEventLoop::deliver_missed_ticks() {
    if (missed_.empty()) return;
    QTimer::singleShot(0, &deadline_, [this] {
        const std::set<TimerId> due = std::exchange(missed_, {});
        for (const TimerId id : due) on_timeout(id);
    });
}

void QtEventLoop::stop_timer(TimerId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // A tick handler may stop its own timer: delete it once the tick is over.
    QTimer* timer = it->second.timer.release();
    timers_.erase(it);
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
}

void QtEventLoop::sleep_ms(int ms) {
    if (ms <= 0) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    blocking_wait([end](int max_block_ms) {
        const Clock::time_point now = Clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(max_block_ms)));
        return Clock::now() >= end;
    });
}

void QtEventLoop::blocking_wait(const std::function<bool(int max_block_ms)>& step) {
    // A step blocks at most this long, so the window repaints in time.
    constexpr int paintSliceMs = 10;
    ++blocking_;
    SocketEventHold hold;
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr) app->installEventFilter(&hold);
    while (!step(paintSliceMs))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    if (app != nullptr) app->removeEventFilter(&hold);
    --blocking_;
    if (blocking_ == 0) deliver_missed_ticks();
}

}  // namespace talvern::qt

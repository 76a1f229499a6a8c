#include "qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdio>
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
    since_start_.start();
}

QtEventLoop::~QtEventLoop() = default;

// Asking the system for local time examines the zone file each time; the
// offset is asked once per minute of the clock instead (zones change their
// offset at whole minutes), and again whenever the clock is set back.
int QtEventLoop::utc_offset(qint64 utc_ms) const {
    if (utc_ms < offset_from_ms_ || utc_ms >= offset_until_ms_) {
        constexpr qint64 minuteMs = 60'000;
        offset_s_ = QDateTime::fromMSecsSinceEpoch(utc_ms).offsetFromUtc();
        offset_from_ms_ = utc_ms - (utc_ms % minuteMs + minuteMs) % minuteMs;
        offset_until_ms_ = offset_from_ms_ + minuteMs;
    }
    return offset_s_;
}

qint64 QtEventLoop::local_msecs_of_day() const {
    constexpr qint64 dayMs = 86'400'000;
    const qint64 utc_ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 local_ms = utc_ms + static_cast<qint64>(utc_offset(utc_ms)) * 1000;
    return (local_ms % dayMs + dayMs) % dayMs;
}

double QtEventLoop::time_of_day() const { return static_cast<double>(local_msecs_of_day()) / 1000.0; }

std::string QtEventLoop::clock_text() const {
    const auto seconds = static_cast<int>(local_msecs_of_day() / 1000);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

WallTime QtEventLoop::wall_time() const {
    const qint64 utc_ms = QDateTime::currentMSecsSinceEpoch();
    return {static_cast<double>(utc_ms) / 1000.0, utc_offset(utc_ms)};
}

double QtEventLoop::monotonic_seconds() const { return static_cast<double>(since_start_.nsecsElapsed()) / 1e9; }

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
    std::unique_ptr<Slot> slot;
    if (spare_.empty()) {
        slot = std::make_unique<Slot>();
        slot->timer.setTimerType(Qt::PreciseTimer);
        Slot* served = slot.get();
        QObject::connect(&slot->timer, &QTimer::timeout, [this, served] { on_timeout(served->id); });
    } else {
        slot = std::move(spare_.back());
        spare_.pop_back();
    }
    const TimerId id = next_id_++;
    slot->id = id;
    slot->timer.start(interval_ms);
    timers_.emplace(id, Entry{std::move(slot), std::move(tick)});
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
    std::unique_ptr<Slot> slot = std::move(it->second.slot);
    timers_.erase(it);
    slot->timer.stop();
    slot->id = 0;
    spare_.push_back(std::move(slot));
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

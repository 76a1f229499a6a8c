#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/platform/event_loop.h"

namespace talvern::qt {

// The console's clock and timers on the Qt event loop of the calling thread.
class QtEventLoop : public EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;

    double time_of_day() const override;
    std::string clock_text() const override;
    WallTime wall_time() const override;
    double monotonic_seconds() const override;
    // Runs what is pending; when nothing is, sleeps until the next event or
    // until `max_wait_ms` has passed.
    void process_events(int max_wait_ms = 10) override;
    TimerId start_timer(int interval_ms, std::function<void()> tick) override;
    void stop_timer(TimerId id) override;
    void sleep_ms(int ms) override;
    // Between the steps this thread repaints windows only: operator input
    // and socket events wait in Qt's queues, and a timer that falls due
    // ticks once after the wait.
    void blocking_wait(const std::function<bool(int max_block_ms)>& step) override;

private:
    // A QTimer and the console's timer it serves now (0: none).
    struct Slot {
        QTimer timer;
        TimerId id = 0;
    };
    struct Entry {
        std::unique_ptr<Slot> slot;
        std::function<void()> tick;
    };
    void on_timeout(TimerId id);
    void deliver_missed_ticks();
    // Milliseconds since midnight, local time.
    qint64 local_msecs_of_day() const;
    // Local time's offset from UTC at `utc_ms`, in seconds.
    int utc_offset(qint64 utc_ms) const;

    QTimer deadline_;
    QElapsedTimer since_start_;
    std::map<TimerId, Entry> timers_;
    // Stopped timers, kept for the next start: deleting one from its own
    // tick would have to wait for the loop, which wakes it.
    std::vector<std::unique_ptr<Slot>> spare_;
    TimerId next_id_ = 1;
    mutable int offset_s_ = 0;
    mutable qint64 offset_from_ms_ = 0;
    mutable qint64 offset_until_ms_ = 0;
    int blocking_ = 0;
    std::set<TimerId> missed_;
};

}  // namespace talvern::qt

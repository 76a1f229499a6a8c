#pragma once

#include <QTimer>
#include <map>
#include <memory>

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
    // Runs what is pending; when nothing is, sleeps until the next event or
    // until `max_wait_ms` has passed.
    void process_events(int max_wait_ms = 10) override;
    TimerId start_timer(int interval_ms, std::function<void()> tick) override;
    void stop_timer(TimerId id) override;
    void sleep_ms(int ms) override;

private:
    QTimer deadline_;
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
    TimerId next_id_ = 1;
};

}  // namespace talvern::qt

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/platform/event_loop.h"

namespace talvern::sim {

// An event loop in virtual time: a queue of due events. A turn with nothing
// due jumps the clock to the next event, so waits take no real time.
class VirtualEventLoop : public EventLoop {
public:
    using Micros = std::int64_t;

    // `start_of_day` is the time of day, in seconds, at virtual time zero.
    explicit VirtualEventLoop(double start_of_day = 12 * 3600.0) : start_of_day_(start_of_day) {}

    double time_of_day() const override;
    std::string clock_text() const override;
    // Virtual time zero is `start_of_day` on 2026-12-14, local time.
    WallTime wall_time() const override;
    double monotonic_seconds() const override;
    void set_utc_offset(int seconds) { utc_offset_ = seconds; }
    // Sets the local clock to `time_of_day` now, as an operator or a change
    // of zone does; monotonic time goes on unchanged.
    void set_clock(double time_of_day);
    void process_events(int max_wait_ms = 10) override;
    TimerId start_timer(int interval_ms, std::function<void()> tick) override;
    void stop_timer(TimerId id) override;
    void sleep_ms(int ms) override;

    // Virtual microseconds since the loop was made.
    Micros now() const { return now_; }
    // Runs `action` once, `delay` microseconds from now.
    void post(Micros delay, std::function<void()> action);
    // The same for a device's own work (a hub answering, bytes crossing a
    // line): it goes on in time while the program is in a blocking sleep.
    void post_device(Micros delay, std::function<void()> action);
    // Turns the loop until `done` holds or `limit` microseconds have passed;
    // returns whether `done` held.
    bool run_until(const std::function<bool()>& done, Micros limit);
    // Turns the loop for `duration` microseconds.
    void run_for(Micros duration);

private:
    struct Event {
        std::function<void()> action;
        TimerId timer = 0;  // 0: a posted one-shot
        bool device = false;
    };
    void schedule_timer(TimerId id);
    bool run_due();

    double start_of_day_;
    int utc_offset_ = 0;
    Micros now_ = 0;
    std::uint64_t sequence_ = 0;
    std::multimap<std::pair<Micros, std::uint64_t>, Event> queue_;
    struct TimerEntry {
        Micros interval;
        std::function<void()> tick;
    };
    std::map<TimerId, TimerEntry> timers_;
    TimerId next_timer_ = 1;
};

}  // namespace talvern::sim

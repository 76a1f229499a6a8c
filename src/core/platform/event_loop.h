#pragma once

#include <functional>
#include <string>

namespace talvern {

// A moment of the local clock: seconds since 1970-01-01 UTC, with fractions,
// and the offset of local time from UTC at that moment.
struct WallTime {
    double epoch_seconds = 0;
    int utc_offset_seconds = 0;
};

// The clock, the timers and the turning of the event loop. Everything in the
// console runs on the one thread that owns this loop.
class EventLoop {
public:
    using TimerId = int;

    virtual ~EventLoop() = default;

    // Local time of day in seconds since midnight, with fractions.
    virtual double time_of_day() const = 0;

    // Local time of day as "hh:mm:ss".
    virtual std::string clock_text() const = 0;

    // The local date and time.
    virtual WallTime wall_time() const = 0;

    // Seconds since a fixed moment, counting on evenly whatever the clock
    // of the day does (midnight, a change of zone, the clock being set):
    // for measuring how long something took.
    virtual double monotonic_seconds() const = 0;

    // One turn of the loop: runs what is due. When nothing is due it waits
    // (or, in virtual time, jumps) until the next event, or until
    // `max_wait_ms` has passed, whichever is first.
    virtual void process_events(int max_wait_ms = 10) = 0;

    // A repeating timer: `tick` runs every `interval_ms` until it is stopped.
    virtual TimerId start_timer(int interval_ms, std::function<void()> tick) = 0;
    virtual void stop_timer(TimerId id) = 0;

    // Blocks for `ms` milliseconds without running any event.
    virtual void sleep_ms(int ms) = 0;

    // One blocking wait: calls `step` until it returns true. A step may block
    // up to the milliseconds it is given, waiting for what it waits for. No
    // handler of the console runs meanwhile (no timer tick, no received data,
    // no operator input), yet windows keep painting between the steps. What
    // arrives meanwhile is handled after the wait.
    virtual void blocking_wait(const std::function<bool(int max_block_ms)>& step) {
        while (!step(1000)) {
        }
    }
};

}  // namespace talvern

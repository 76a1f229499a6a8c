/*
 * Keeps virtual time in microseconds and a queue keyed by due time, then by posting sequence, so
 * events due at one moment run in the order they were posted. Timers are queue entries carrying
 * their id and are requeued each time they fire; posted one-shots carry id 0. Device work is
 * flagged so that a blocking sleep can run it alone. Clock readings come from now_ plus a
 * start-of-day offset that set_clock shifts.
 */
#include "sim/virtual/virtual_event_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace talvern::sim {

double VirtualEventLoop::time_of_day() const {
    // fmod keeps the sign of its argument, so a negative offset is folded back into 0..86400:
    // -3600 becomes 82800.
    const double seconds = std::fmod(start_of_day_ + static_cast<double>(now_) / 1e6, 86400.0);
    return seconds < 0 ? seconds + 86400.0 : seconds;
}

double VirtualEventLoop::monotonic_seconds() const { return static_cast<double>(now_) / 1e6; }

// Only the offset moves. Setting 8:00 while the clock reads 12:00 subtracts 14400 from
// start_of_day_, and now_ is untouched.
void VirtualEventLoop::set_clock(double time_of_day) { start_of_day_ += time_of_day - this->time_of_day(); }

std::string VirtualEventLoop::clock_text() const {
    const auto seconds = static_cast<int>(time_of_day());
    char text[16];
    // Example: 45296 seconds gives 12, 754 % 60 = 34 and 56, printed as 12:34:56.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

WallTime VirtualEventLoop::wall_time() const {
    using namespace std::chrono;
    constexpr double localMidnight =
        static_cast<double>(duration_cast<seconds>(sys_days{year{2026} / December / 14}.time_since_epoch()).count());
    // Subtracting the offset turns local midnight of the fixed day into a UTC instant; the start
    // of day and the elapsed virtual time are then added on top.
    return {localMidnight - utc_offset_ + start_of_day_ + static_cast<double>(now_) / 1e6, utc_offset_};
}

void VirtualEventLoop::post(Micros delay, std::function<void()> action) {
    // Negative delays are clamped to zero, so nothing is queued in the past.
    queue_.emplace(std::make_pair(now_ + std::max<Micros>(delay, 0), sequence_++), Event{std::move(action), 0});
}

void VirtualEventLoop::post_device(Micros delay, std::function<void()> action) {
    queue_.emplace(std::make_pair(now_ + std::max<Micros>(delay, 0), sequence_++), Event{std::move(action), 0, true});
}

EventLoop::TimerId VirtualEventLoop::start_timer(int interval_ms, std::function<void()> tick) {
    const TimerId id = next_timer_++;
    timers_[id] = TimerEntry{static_cast<Micros>(interval_ms) * 1000, std::move(tick)};
    schedule_timer(id);
    return id;
}

void VirtualEventLoop::schedule_timer(TimerId id) {
    // The next firing is one interval from now, not from when the timer was due, so a tick delayed
    // by a sleep pushes later ticks back.
    queue_.emplace(std::make_pair(now_ + timers_.at(id).interval, sequence_++), Event{{}, id});
}

void VirtualEventLoop::stop_timer(TimerId id) { timers_.erase(id); }

// The program runs nothing while it sleeps; devices go on, so bytes that
// arrive meanwhile wait in the port's buffer.
void VirtualEventLoop::sleep_ms(int ms) {
    const Micros end = now_ + static_cast<Micros>(ms) * 1000;
    for (;;) {
        // The queue is ordered by time, so the first entry past the end stops the search; program
        // events found before it are skipped and stay queued.
        const auto due = std::find_if(queue_.begin(), queue_.end(), [end](const auto& entry) {
            return entry.first.first > end || entry.second.device;
        });
        if (due == queue_.end() || due->first.first > end) break;
        // The clock moves to each device event's time so that anything it posts is timed from
        // there; max keeps the clock from going back for an event that was overdue.
        now_ = std::max(now_, due->first.first);
        Event event = std::move(due->second);
        queue_.erase(due);
        event.action();
    }
    // The clock lands on the end even when no device event came due.
    now_ = end;
}

// Runs the first event due now; false when none is due.
bool VirtualEventLoop::run_due() {
    if (queue_.empty() || queue_.begin()->first.first > now_) return false;
    Event event = std::move(queue_.begin()->second);
    queue_.erase(queue_.begin());
    // Id 0 marks a posted one-shot.
    if (event.timer == 0) {
        event.action();
        return true;
    }
    const auto timer = timers_.find(event.timer);
    // stop_timer only erases the entry, so a firing already queued is dropped here.
    if (timer == timers_.end()) return true;  // stopped since it was queued
    // The timer is requeued before its tick runs, so a tick that stops its own timer leaves that
    // queued firing to be dropped.
    schedule_timer(event.timer);
    const auto tick = timer->second.tick;  // the tick may stop its own timer
    tick();
    return true;
}

void VirtualEventLoop::process_events(int max_wait_ms) {
    // With nothing due, the clock jumps to the next event or the deadline, whichever is sooner.
    // Everything due then runs, including zero-delay events posted along the way.
    if (!run_due()) {
        const Micros deadline = now_ + static_cast<Micros>(std::max(max_wait_ms, 0)) * 1000;
        const Micros next = queue_.empty() ? deadline : std::min(deadline, queue_.begin()->first.first);
        now_ = std::max(now_, next);
    }
    while (run_due()) {
    }
}

bool VirtualEventLoop::run_until(const std::function<bool()>& done, Micros limit) {
    const Micros end = now_ + limit;
    while (!done()) {
        if (now_ >= end) return false;
        // Each turn waits at most one virtual second, with the remainder rounded up so the end is
        // reached: 1500 µs left gives a wait of 2 ms.
        process_events(static_cast<int>(std::min<Micros>((end - now_ + 999) / 1000, 1000)));
    }
    return true;
}

void VirtualEventLoop::run_for(Micros duration) {
    const Micros end = now_ + duration;
    // Reaching the end time is itself the condition, so the loop stops at that time exactly.
    run_until([this, end] { return now_ >= end; }, duration);
}

}  // namespace talvern::sim

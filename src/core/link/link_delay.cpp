#include "core/link/link_delay.h"

#include <algorithm>

#include "core/app/console.h"
#include "core/platform/event_loop.h"

namespace talvern {

namespace {
constexpr double secondsPerDay = 86400.0;
}  // namespace

void link_delay(Console& console, float seconds) {
    EventLoop& loop = console.loop;
    double start = loop.time_of_day();
    double end = start + seconds;
    // Each turn sleeps until the next event, the end or midnight (at least
    // 1 ms), so it never spins and still sees the day roll over.
    auto turn = [&loop, &end] {
        const double now = loop.time_of_day();
        const double wait_ms = std::min(end - now, secondsPerDay - now) * 1000.0;
        loop.process_events(static_cast<int>(std::max(wait_ms, 0.0)) + 1);
    };
    for (;;) {
        turn();
        if (loop.time_of_day() < start) start = end = loop.time_of_day();
        turn();
        if (loop.time_of_day() > end) return;
        turn();
    }
}

}  // namespace talvern

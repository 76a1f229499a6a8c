#include "core/link/link_delay.h"

#include <algorithm>

#include "core/app/console.h"
#include "core/platform/event_loop.h"

namespace talvern {

void link_delay(Console& console, float seconds) {
    EventLoop& loop = console.loop;
    double start = loop.time_of_day();
    double end = start + seconds;
    // Each turn sleeps until the next event or the end (at least 1 ms), never spinning.
    auto turn = [&loop, &end] {
        const double remaining_ms = (end - loop.time_of_day()) * 1000.0;
        loop.process_events(static_cast<int>(std::max(remaining_ms, 0.0)) + 1);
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

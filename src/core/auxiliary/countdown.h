#pragma once

#include <string>

namespace talvern {

class Console;

enum class CountdownShow { modal, modeless };

// Shows the countdown window `Waiting` with `caption` above the seconds
// left, from `seconds` down to 0: it ticks seconds + 1 times, then closes
// itself. Shown modal, the call returns when it has closed. A countdown
// already showing takes the new caption and count and starts its ticks
// afresh, so a modal caller waits its full time in any case.
void show_countdown(Console& console, const std::string& caption, int seconds, CountdownShow how);

// The window's load handler and its timer's tick.
void on_waiting_load(Console& console);
void on_waiting_tick(Console& console);

}  // namespace talvern

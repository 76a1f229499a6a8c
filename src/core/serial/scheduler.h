#pragma once

namespace talvern {

class Console;

// Sends the first pending request in the fixed order (writes before reads),
// or nothing; abandons whatever request was in flight.
void send_pending_requests(Console& console);
// Puts the link back to idle; with the port closed the flags keep their values.
void reset_link_state(Console& console);
// Clears the link state, opens the port and queues a System Read that also
// reloads the hub's settings.
void open_link(Console& console);
// Waits while events run, for its full time even across midnight or a clock change.
void wait_seconds(Console& console, float seconds);

void on_timer1_tick(Console& console);
void on_timer2_tick(Console& console);

}  // namespace talvern

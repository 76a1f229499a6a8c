/*
 * Runs the serial request cycle: opening the port, choosing which pending request goes out next,
 * and the two timer ticks. open_link clears the link, opens the port and queues a System Read.
 * send_pending_requests frees the link and calls the builders in a fixed order. Timer1 polls with
 * a System Read while the link is free, and a Timer2 tick ends the exchange in flight without a
 * reply and sends the pending requests again.
 */
#include "core/serial/scheduler.h"

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_port.h"
#include "core/serial/frames.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"
#include "core/state/link_constants.h"

namespace talvern {

// Abandons whatever was in flight: Timer2 is stopped and its interval reset to stallKickMs, both
// directions of the port are flushed and the link is freed. The first builder below then finds the
// link free, and the order of the checks sets the priority, with writes before reads.
void send_pending_requests(Console& console) {
    LinkState& state = console.state;
    console.main.Timer2.set_enabled(false);
    console.main.Timer2.set_interval(stallKickMs);
    console.serial.discard_output();
    discard_received(console);
    SerialLinkWriter(state.serial_link).release();
    if (state.serial_link.pending(Request::system_write)) build_system_write(console);
    if (state.serial_link.pending(Request::flash_write)) build_flash_write(console);
    if (state.serial_link.pending(Request::port_write)) build_port_write(console);
    if (state.serial_link.pending(Request::system_read)) build_system_read(console);
    if (state.serial_link.pending(Request::port_read)) build_port_read(console);
    if (state.serial_link.pending(Request::port_debug_read)) build_port_debug_read(console);
}

void reset_link_state(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    form.HARDWARE_VERSION.set_caption("PoE ID Rev");
    form.SOFTWARE_VERSION.set_caption("FW Rev");
    form.SYSTEM_STATUS.set_caption("No Connection");
    form.Timer2.set_enabled(false);
    // The && skips the input discard when the output discard fails, and the busy and pending flags
    // are cleared only when both succeed.
    if (console.serial.discard_output() && discard_received(console)) {
        SerialLinkWriter(state.serial_link).release();
        SerialLinkWriter(state.serial_link).drop_all();
    }
}

void open_link(Console& console) {
    reset_link_state(console);
    open_serial_port(console);
    console.state.link_opened_at = console.loop.monotonic_seconds();
    SerialLinkWriter(console.state.serial_link).ask(Request::system_read);
    console.state.settings_reload_pending = true;
    // A port that did not open leaves the link idle, the System Read pending
    // for the next opening.
    if (!console.serial.port_open()) {
        SerialLinkWriter(console.state.serial_link).release();
        return;
    }
    send_pending_requests(console);
}

void wait_seconds(Console& console, float seconds) {
    EventLoop& loop = console.loop;
    const double end = loop.monotonic_seconds() + seconds;
    for (;;) {
        // Sleep until the next event or the end, whichever is first.
        const int wait_ms = static_cast<int>((end - loop.monotonic_seconds()) * 1000.0) + 1;
        loop.process_events(wait_ms > 0 ? wait_ms : 0);
        loop.process_events(0);
        if (loop.monotonic_seconds() > end) return;
    }
}

void on_timer1_tick(Console& console) {
    // A busy link skips this poll without queuing anything.
    if (!console.state.serial_link.busy()) build_system_read(console);
    MainForm& form = console.main;
    form.Legacy_Label.set_visible(form.DETECT_LEGACY_1[8].checked());
}

void on_timer2_tick(Console& console) {
    // Records that the exchange ended with no reply, then sends the pending requests again.
    SerialLinkWriter(console.state.serial_link).ended(Exchange::none);
    console.main.Timer2.set_interval(stallKickMs);
    send_pending_requests(console);
    log_message(console, "Response Timeout-2");
}

}  // namespace talvern

/*
 * Builds each serial request frame and sends it under the serial link's arbitration. Each build
 * function asks SerialLinkWriter to claim the link for its request. On a busy link the request is
 * only asked for, so it stays pending, and a request that cannot be built is dropped. send_frame
 * logs the frame and writes it, taking the awaited reply length from the frame's first byte, its
 * request code. Writes and the system read also restart the auto-refresh timer, so a poll does not
 * follow right behind them.
 */
#include "core/serial/frames.h"

#include <algorithm>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/platform/serial_port.h"
#include "core/protocol/frame_codec.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"
#include "core/telemetry/window_settings.h"

namespace talvern {

namespace {

// A read for a port past the last one is never sent.
bool port_in_range(LinkState& state, Request request) {
    // When the index is past the last port, the pending read is dropped so it is not asked for
    // again.
    if (state.serial_link.port_read_index() < portCount) return true;
    SerialLinkWriter(state.serial_link).drop(request);
    return false;
}

// Sends a request, awaiting the reply its code calls for.
void send_request(Console& console, const Bytes& frame) {
    // Example: a Port Read frame starts with code 5, so 27 bytes are awaited.
    send_frame(console, frame, reply_length(static_cast<RequestCode>(frame[0])));
}

}  // namespace

void restart_auto_refresh(Console& console) {
    // Only a running serial auto-refresh is touched; turning Timer1 off and on restarts its
    // interval.
    if (!console.main.Interval_Update.checked() || console.state.connection_type != LinkType::serial) return;
    console.main.Timer1.set_enabled(false);
    console.main.Timer1.set_enabled(true);
}

void send_frame(Console& console, const Bytes& frame, int reply_length) {
    // Nothing goes out of a closed port: the link stays idle and the log
    // shows no request that was never sent.
    if (console.state.link_mode == LinkType::serial && !console.serial.port_open()) {
        // Releasing the link here keeps it from waiting for a reply that will never come.
        SerialLinkWriter(console.state.serial_link).release();
        return;
    }
    log_tx(console, frame);
    serial_write(console, frame, reply_length);
}

void build_system_write(Console& console) {
    LinkState& state = console.state;
    // A reset takes the place of the system write and is sent only if the link can be claimed.
    // Every port's settings-loaded flag is then cleared, so the next port reads show the settings
    // again.
    if (state.serial_link.reset_requested()) {
        if (!SerialLinkWriter(state.serial_link).claim(Request::system_write)) return;
        SerialLinkWriter(state.serial_link).reset_sent();
        restart_auto_refresh(console);
        send_request(console, reset_frame());
        std::fill_n(state.port_settings_loaded.begin(), portCount, 0);
        return;
    }
    // On a busy link the write stays asked for, and the window is read only when it is finally
    // built.
    if (state.serial_link.busy()) {
        SerialLinkWriter(state.serial_link).ask(Request::system_write);
        return;
    }
    const auto settings = system_settings_from_window(console);
    if (!settings) {
        SerialLinkWriter(state.serial_link).drop(Request::system_write);
        return;
    }
    SerialLinkWriter(state.serial_link).claim(Request::system_write);
    // The calibration request is taken only here, once a frame is sure to go out.
    const Bytes frame = system_write_frame(*settings, take_calibration_request(console.main));
    restart_auto_refresh(console);
    send_request(console, frame);
}

void build_flash_write(Console& console) {
    LinkState& state = console.state;
    if (!SerialLinkWriter(state.serial_link).claim(Request::flash_write)) return;
    restart_auto_refresh(console);
    send_request(console, flash_write_frame(state.serial_link.flash_write_save()));
}

void build_port_write(Console& console) {
    LinkState& state = console.state;
    if (state.serial_link.busy()) {
        SerialLinkWriter(state.serial_link).ask(Request::port_write);
        return;
    }
    const std::uint8_t index = state.serial_link.port_write_index();
    // The hub has ports 0 to 23 only.
    if (index >= portCount) {
        SerialLinkWriter(state.serial_link).drop(Request::port_write);
        return;
    }
    const auto settings = port_settings_from_window(console, index);
    if (!settings) {
        SerialLinkWriter(state.serial_link).drop(Request::port_write);
        return;
    }
    SerialLinkWriter(state.serial_link).claim(Request::port_write);
    restart_auto_refresh(console);
    send_request(console, port_write_frame(index, *settings));
}

void build_system_read(Console& console) {
    LinkState& state = console.state;
    if (!SerialLinkWriter(state.serial_link).claim(Request::system_read)) return;
    restart_auto_refresh(console);
    send_request(console, system_read_frame());
}

void build_port_read(Console& console) {
    LinkState& state = console.state;
    if (!port_in_range(state, Request::port_read) || !SerialLinkWriter(state.serial_link).claim(Request::port_read))
        return;
    send_request(console, port_read_frame(state.serial_link.port_read_index()));
}

void build_port_debug_read(Console& console) {
    LinkState& state = console.state;
    if (!port_in_range(state, Request::port_debug_read) ||
        !SerialLinkWriter(state.serial_link).claim(Request::port_debug_read))
        return;
    send_request(console, port_debug_read_frame(state.serial_link.port_read_index()));
}

}  // namespace talvern

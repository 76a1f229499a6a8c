#include "core/serial/transport.h"

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/console/frame_trace.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_port.h"
#include "core/serial/frames.h"
#include "core/serial/reply_readings.h"
#include "core/serial/scheduler.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

// A read's reply too short for its decoder is logged and dropped.
bool long_enough(Console& console, std::size_t needed) {
    if (console.state.rx_frame.size() >= needed) return true;
    log_message(console, "Short reply dropped");
    return false;
}

// One frame cut from what the port brought: logged, then handed to the
// telemetry handler, the download or the reply dispatch.
void handle_frame(Console& console, FrameAssembler::Frame frame) {
    LinkState& state = console.state;
    state.rx_frame = std::move(frame.bytes);
    const Bytes& chunk = state.rx_frame;
    log_rx(console, chunk, static_cast<int>(chunk.size()) - 1);
    trace_rx(console, chunk);
    if (state.download.prompt_showing()) return;
    if (frame.telemetry) {
        // Never checked as a reply; dropped while the bootloader is being entered.
        const bool entering_bootloader = state.download.active() && state.download.state() == DownloadState::ENTR_SENT;
        if (!entering_bootloader && console.on_status_telemetry) console.on_status_telemetry();
        return;
    }
    if (state.download.active()) {
        console.main.download_timer.set_enabled(false);
        if (console.on_download_reply) console.on_download_reply();
        return;
    }
    // A single byte has no checksum to test; from two bytes on, a partial
    // reply fails the test below like any other bad reply.
    if (chunk.size() < 2) {
        log_message(console, "Short reply dropped");
        state.serial_link.ended(Exchange::bad_checksum);
        state.serial_link.release();
        return;
    }
    if (frame_sum_checks(chunk, chunk.size())) {
        state.last_good_reply = console.loop.monotonic_seconds();
        dispatch_reply(console);
        return;
    }
    log_message(console, "Checksum Error (" + std::to_string(state.serial_link.count_checksum_error()) + ")");
    state.serial_link.ended(Exchange::bad_checksum);
    state.serial_link.release();
}

}  // namespace

void open_link(Console& console) {
    reset_link_state(console);
    open_serial_port(console);
    console.state.link_opened_at = console.loop.monotonic_seconds();
    console.state.serial_link.ask(Request::system_read);
    console.state.settings_reload_pending = true;
    // A port that did not open leaves the link idle, the System Read pending
    // for the next opening.
    if (!console.serial.port_open()) {
        console.state.serial_link.release();
        return;
    }
    send_pending_requests(console);
}

void open_serial_port(Console& console) {
    SerialPort& port = console.serial;
    if (port.port_open()) port.close();
    console.main.Timer1.set_interval(statusPollMs);
    port.set_comm_port(console.state.com_port);
    port.set_settings(hubLineSettings);
    port.set_input_len(0);
    port.set_input_mode(1);
    const OpenResult opened = port.open();
    if (!opened.ok()) {
        console.message(serial_open_failed(console, console.state.com_port, opened.reason));
        return;
    }
    console.state.serial_open_failure.clear();
    console.state.serial_link.received().take_all();
    await_reply(console, 1);
}

std::string serial_open_failed(Console& console, int number, const std::string& reason) {
    console.state.serial_open_failure =
        "COM" + std::to_string(number) + " (" + console.serial.device_path(number) + ") could not be opened: " + reason;
    return console.state.serial_open_failure;
}

void serial_write(Console& console, const Bytes& frame, int reply_length) {
    if (console.state.link_mode != LinkType::serial) return;
    SerialPort& port = console.serial;
    if (!port.discard_output() || !discard_received(console)) return;
    await_reply(console, reply_length);
    port.set_sthreshold(0);
    trace_tx(console, frame);
    port.output(frame);
}

// The port wakes the console once the awaited reply is whole. A reply that is
// late may be the telemetry of a hub that restarted in its place: from then on
// the port wakes at the telemetry's length too.
void await_reply(Console& console, int reply_length) {
    FrameAssembler& received = console.state.serial_link.received();
    received.await(reply_length);
    console.serial.set_rthreshold(received.wanted());
    Timer& overdue = console.main.reply_overdue_timer;
    overdue.set_enabled(false);
    overdue.set_enabled(true);
}

void on_reply_overdue(Console& console) {
    console.main.reply_overdue_timer.set_enabled(false);
    if (!console.serial.port_open()) return;
    console.state.serial_link.received().watch_for_telemetry();
    console.serial.set_rthreshold(console.state.serial_link.received().wanted());
}

void await_download_report(Console& console) {
    FrameAssembler& received = console.state.serial_link.received();
    received.await(ackReplyLength, FrameAssembler::Cut::download_report);
    console.serial.set_rthreshold(received.wanted());
}

bool discard_received(Console& console) {
    if (!console.serial.discard_input()) return false;
    // A whole status telemetry read meanwhile is kept: it reports a restart,
    // not the rest of a reply.
    console.state.serial_link.received().discard();
    return true;
}

bool take_held_chunk(Console& console) {
    LinkState& state = console.state;
    if (state.serial_link.received().held() == 0) return false;
    state.rx_frame = state.serial_link.received().take_all();
    log_rx(console, state.rx_frame, static_cast<int>(state.rx_frame.size()) - 1);
    trace_rx(console, state.rx_frame);
    return true;
}

void on_receive(Console& console) {
    if (console.state.link_mode == LinkType::serial) serial_receive(console);
}

void serial_receive(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    if (!state.link_watch_paused) {
        form.LinkTimer.set_enabled(false);
        form.LinkTimer.set_enabled(true);
    }
    const Bytes input = console.serial.input();
    if (input.empty()) return;
    state.serial_link.received().add(input);
    // A handler may send, discarding what is held, or let events run that
    // read more: each turn takes whatever is whole now.
    while (auto frame = state.serial_link.received().take()) {
        handle_frame(console, std::move(*frame));
        if (state.link_mode != LinkType::serial) return;
    }
    console.serial.set_rthreshold(state.serial_link.received().wanted());
}

void dispatch_reply(Console& console) {
    LinkState& state = console.state;
    const std::uint8_t code = state.rx_frame[0];
    switch (code) {
        case codeReset:
            console.loop.sleep_ms(resetPauseMs);
            // The hub's telemetry after its restart may have come meanwhile:
            // read it before the next request discards what waits.
            state.serial_link.received().add(console.serial.input());
            break;
        case codePortWrite:
            // A stray reply after the sweep's end asks for nothing more.
            switch (state.serial_link.advance_port_write()) {
                case SweepStep::stray: break;
                case SweepStep::last_port_done: state.serial_link.ask(Request::system_read); break;
                case SweepStep::next_port:
                    state.serial_link.ask(Request::port_write);
                    state.serial_link.drop(Request::system_read);
                    state.serial_link.drop(Request::port_read);
                    state.serial_link.drop(Request::port_debug_read);
                    break;
            }
            break;
        case codeSystemRead:
            if (!long_enough(console, readReplyLength)) break;
            show_system_read(console, state.rx_frame);
            if (!state.serial_link.single_shot()) {
                state.serial_link.set_port_read_index(0);
                state.serial_link.ask(Request::port_read);
            }
            break;
        case codePortRead:
            if (!long_enough(console, readReplyLength)) break;
            show_port_read(console, state.serial_link.port_read_index(), state.rx_frame);
            if (state.serial_link.single_shot()) break;
            switch (state.serial_link.advance_port_read()) {
                case SweepStep::stray: break;
                case SweepStep::last_port_done:
                    // Every port's status is read: the sweep's readings are complete.
                    console.history.add(console.loop.wall_time());
                    state.settings_reload_pending = false;
                    state.serial_link.set_port_read_index(0);
                    state.serial_link.ask(Request::port_debug_read);
                    break;
                case SweepStep::next_port: state.serial_link.ask(Request::port_read); break;
            }
            break;
        case codePortDebugRead:
            if (!long_enough(console, debugReplyLength)) break;
            show_port_debug_read(console, state.serial_link.port_read_index(), state.rx_frame);
            if (!state.serial_link.single_shot() && state.serial_link.advance_port_read() == SweepStep::next_port)
                state.serial_link.ask(Request::port_debug_read);
            break;
        case codeSystemWrite:
        case codeFlashWrite:
        case codeSetTempMatrix:
        case codeProgGlobalMatrix: break;
        // Codes no request of ours is answered by (0, 6, 7, 12 and up) only
        // restart the scheduler; a single-shot command goes on.
        default:
            state.serial_link.ended(Exchange::unexpected);
            send_pending_requests(console);
            return;
    }
    state.serial_link.ended(Exchange::answered);
    state.serial_link.end_single_shot();
    send_pending_requests(console);
}

}  // namespace talvern

#include "core/serial/transport.h"

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/console/frame_trace.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_port.h"
#include "core/serial/serial_link_writer.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

// A received chunk in the event log and the diagnostic log.
void log_received(Console& console, const Bytes& chunk) {
    log_rx(console, chunk, static_cast<int>(chunk.size()) - 1);
    trace_rx(console, chunk);
}

// Whether a reply's code answers a request of ours; the others (0, 6, 7,
// 12 and up) answer none.
bool answers_a_request(std::uint8_t code) {
    switch (code) {
        case codeReset:
        case codeSystemWrite:
        case codePortWrite:
        case codeSystemRead:
        case codePortRead:
        case codePortDebugRead:
        case codeFlashWrite:
        case codeSetTempMatrix:
        case codeProgGlobalMatrix: return true;
        default: return false;
    }
}

}  // namespace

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
    SerialLinkWriter(console.state.serial_link).received().take_all();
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
    FrameAssembler& received = SerialLinkWriter(console.state.serial_link).received();
    received.await(reply_length);
    console.serial.set_rthreshold(received.wanted());
    Timer& overdue = console.main.reply_overdue_timer;
    overdue.set_enabled(false);
    overdue.set_enabled(true);
}

void on_reply_overdue(Console& console) {
    console.main.reply_overdue_timer.set_enabled(false);
    if (!console.serial.port_open()) return;
    SerialLinkWriter(console.state.serial_link).received().watch_for_telemetry();
    console.serial.set_rthreshold(console.state.serial_link.received().wanted());
}

void await_download_report(Console& console) {
    FrameAssembler& received = SerialLinkWriter(console.state.serial_link).received();
    received.await(ackReplyLength, FrameAssembler::Cut::download_report);
    console.serial.set_rthreshold(received.wanted());
}

bool discard_received(Console& console) {
    if (!console.serial.discard_input()) return false;
    // A whole status telemetry read meanwhile is kept: it reports a restart,
    // not the rest of a reply.
    SerialLinkWriter(console.state.serial_link).received().discard();
    return true;
}

bool read_received(Console& console) {
    const Bytes input = console.serial.input();
    if (input.empty()) return false;
    SerialLinkWriter(console.state.serial_link).received().add(input);
    return true;
}

std::optional<FrameAssembler::Frame> next_frame(Console& console) {
    auto frame = SerialLinkWriter(console.state.serial_link).received().take();
    if (frame) log_received(console, frame->bytes);
    return frame;
}

void wake_for_next_frame(Console& console) {
    console.serial.set_rthreshold(console.state.serial_link.received().wanted());
}

std::optional<Bytes> take_held_chunk(Console& console) {
    FrameAssembler& received = SerialLinkWriter(console.state.serial_link).received();
    if (received.held() == 0) return std::nullopt;
    Bytes chunk = received.take_all();
    log_received(console, chunk);
    return chunk;
}

Exchange check_reply(Console& console, const Bytes& reply) {
    // A single byte has no checksum to test; from two bytes on, a partial
    // reply fails the test below like any other bad reply.
    if (reply.size() < 2) {
        log_message(console, "Short reply dropped");
        return Exchange::bad_checksum;
    }
    if (!frame_sum_checks(reply, reply.size())) {
        log_message(console, "Checksum Error (" +
                                 std::to_string(SerialLinkWriter(console.state.serial_link).count_checksum_error()) +
                                 ")");
        return Exchange::bad_checksum;
    }
    console.state.last_good_reply = console.loop.monotonic_seconds();
    return answers_a_request(reply[0]) ? Exchange::answered : Exchange::unexpected;
}

void await_restart(Console& console) {
    console.loop.sleep_ms(resetPauseMs);
    // The hub's telemetry after its restart may have come meanwhile: read it
    // before the next request discards what waits.
    SerialLinkWriter(console.state.serial_link).received().add(console.serial.input());
}

}  // namespace talvern

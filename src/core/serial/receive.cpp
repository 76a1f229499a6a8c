#include "core/serial/receive.h"

#include "core/console/console.h"
#include "core/platform/serial_port.h"
#include "core/serial/replies.h"
#include "core/serial/scheduler.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"

namespace talvern {

namespace {

// A reply ends the exchange in flight; the link serves the next request
// unless the reply was bad, which leaves the link idle for the next poll.
void end_exchange(Console& console, const Bytes& reply) {
    SerialLinkWriter link(console.state.serial_link);
    const Exchange result = check_reply(console, reply);
    if (result == Exchange::answered) take_answer(console, reply);
    link.ended(result);
    switch (result) {
        case Exchange::bad_checksum: link.release(); return;
        case Exchange::answered: link.end_single_shot(); break;
        default: break;  // an unexpected code: a single-shot command goes on
    }
    send_pending_requests(console);
}

void take_frame(Console& console, const FrameAssembler::Frame& frame) {
    const LinkState& state = console.state;
    if (state.download.prompt_showing()) return;
    if (frame.telemetry) {
        // Never checked as a reply; dropped while the bootloader is being entered.
        const bool entering_bootloader = state.download.active() && state.download.state() == DownloadState::ENTR_SENT;
        if (!entering_bootloader && console.on_status_telemetry) console.on_status_telemetry(frame.bytes);
        return;
    }
    if (state.download.active()) {
        console.main.download_timer.set_enabled(false);
        if (console.on_download_reply) console.on_download_reply(frame.bytes);
        return;
    }
    end_exchange(console, frame.bytes);
}

}  // namespace

void on_comm_event(Console& console) {
    switch (console.serial.comm_event()) {
        case comEvReceive:
            if (console.state.link_mode == LinkType::serial) serial_receive(console);
            break;
        case comEventOverrun: send_pending_requests(console); break;
        default: break;
    }
}

void serial_receive(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    if (!state.link_watch_paused) {
        form.LinkTimer.set_enabled(false);
        form.LinkTimer.set_enabled(true);
    }
    if (!read_received(console)) return;
    // A handler may send, discarding what is held, or let events run that
    // read more: each turn takes whatever is whole now.
    while (const auto frame = next_frame(console)) {
        take_frame(console, *frame);
        if (state.link_mode != LinkType::serial) return;
    }
    wake_for_next_frame(console);
}

}  // namespace talvern

#include "core/download/download_machine.h"

#include <cstring>

#include "core/auxiliary/countdown.h"
#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/download/download_controls.h"
#include "core/download/download_file_check.h"
#include "core/download/download_session_writer.h"
#include "core/download/download_states.h"
#include "core/download/download_trace.h"
#include "core/download/srec_file.h"
#include "core/panels/description_edit.h"
#include "core/platform/operator_host.h"
#include "core/protocol/frame_codec.h"
#include "core/serial/frames.h"
#include "core/serial/requests.h"
#include "core/serial/transport.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

// Stops, sets and starts download_timer with the state's time-out.
void arm_download_timer(Console& console, DownloadState state) {
    Timer& timer = console.main.download_timer;
    timer.set_enabled(false);
    timer.set_interval(download_timeout_ms(state));
    timer.set_enabled(true);
}

// Every change of the bootloader dialogue's state goes through here.
void enter_state(Console& console, DownloadState next) {
    trace_download_state(console.platform.log, console.state.download.state(), next);
    DownloadSessionWriter(console.state.download).enter(next);
}

// Enters `state` and sends a bootloader command as its characters alone.
void send_command(Console& console, DownloadState state, const char* command, int reply_length) {
    enter_state(console, state);
    send_frame(console, Bytes(command, command + std::strlen(command)), reply_length);
    arm_download_timer(console, state);
}

void invalid_reply(Console& console, const Bytes& chunk) {
    const LinkState& state = console.state;
    report_download_failure(
        console,
        Outcome::refused(std::string("Invalid reply : FW state = ") + download_state_name(state.download.state()) +
                         expected_reply_text(state.download.state()) + received_text(chunk)));
    console.main.download_timer.set_enabled(false);
    end_download_and_resume(console);
}

// ENTERED_PROG_MODE: the application's framed answer to the SW Download request, four
// bytes (code, 0, checksum) or five (code, 0, status, checksum); byte 2 is 0
// in a good one. The receive path cuts it from what follows, so the
// bootloader's first line stays for the next state.
void report_reply(Console& console, const Bytes& chunk) {
    if (chunk.size() < 3 || !frame_sum_checks(chunk, chunk.size())) {
        log_message(console, "Checksum Error (" + std::to_string(count_bad_checksum(console)) + ")");
        report_download_failure(console, Outcome::refused("Download Report with bad checksum...????"));
        end_download_and_resume(console);
        return;
    }
    if (chunk[2] != 0) {
        report_download_failure(console, Outcome::refused("Report with error " + std::to_string(chunk[2])));
        end_download_and_resume(console);
        return;
    }
    enter_state(console, DownloadState::AWAIT_BOOT_SEC_RESP);
    // "TPE" CR LF is five bytes: at the report's threshold of four, a line
    // that brings one byte at a time would hand over "TPE" CR alone.
    await_reply(console, download_reply_length(DownloadState::AWAIT_BOOT_SEC_RESP));
    flash_download_message(console);
    arm_download_timer(console, DownloadState::AWAIT_BOOT_SEC_RESP);
}

// S_REC_SENT: the bootloader took a line ("T*") or has the whole image ("TP").
void record_reply(Console& console, const Bytes& chunk) {
    LinkState& state = console.state;
    if (reply_matches(chunk, end_of_image_reply())) {
        enter_state(console, DownloadState::EOF_SENT);
        arm_download_timer(console, DownloadState::EOF_SENT);
        return;
    }
    expect_reply(console);
    if (!reply_matches(chunk, state.download.expected_reply())) {
        invalid_reply(console, chunk);
        return;
    }
    if (send_next_srec_line(console) == SrecSend::failed) {
        end_download_and_resume(console);
        return;
    }
    flash_download_message(console);
    arm_download_timer(console, DownloadState::S_REC_SENT);
}

// Shows a message while received chunks are only logged: the message box
// lets events run, and none may reach the dialogue before the operator has
// closed it.
void message_holding_chunks(Console& console, const std::string& text) {
    LinkState& state = console.state;
    const bool held = state.download.prompt_showing();
    DownloadSessionWriter(state.download).set_prompt_showing(true);
    console.message(text);
    DownloadSessionWriter(state.download).set_prompt_showing(held);
}

// The image is in: tell the operator, then reset the hub.
void image_sent(Console& console) {
    message_holding_chunks(console, timeout_message(DownloadState::EOF_SENT));
    send_reset_command(console);
}

// The needs-programming prompt: OK restarts the download from "ENTR".
void offer_download(Console& console) {
    LinkState& state = console.state;
    DownloadSessionWriter(state.download).set_prompt_showing(true);
    pause_link_watch(console);
    const MessageAnswer answer =
        console.platform.host.message_box("Needs Programming bit =1 . Download Process will be Started.",
                                          MainForm::applicationTitle, MessageButtons::ok_cancel);
    if (answer == MessageAnswer::cancel) {
        report_download_failure(console, Outcome::cancelled("Download stopped !!!"));
        DownloadSessionWriter(state.download).set_prompt_showing(false);
        end_download_and_resume(console);
        return;
    }
    flash_download_message(console);
    stop_gui_activity(console);
    console.message("Download will RESTART soon. Please re-select a proper download file.");
    DownloadSessionWriter(state.download).set_file_path(get_srec_file_name(console));
    if (state.download.file_path().empty()) {
        DownloadSessionWriter(state.download).set_prompt_showing(false);
        tell_download_outcome(console, Outcome::cancelled(noDownloadFile));
        end_download_and_resume(console);
        return;
    }
    console.message("Download file " + state.download.file_path() + " selected");
    const bool accepted = accept_download_file(console);
    DownloadSessionWriter(state.download).set_prompt_showing(false);
    if (!accepted) {
        end_download_and_resume(console);
        return;
    }
    send_entr(console);
}

}  // namespace

void start_download(Console& console) {
    DownloadSessionWriter(console.state.download).set_active(true);
    enter_state(console, DownloadState::ENTERED_PROG_MODE);
    if (!send_sw_download(console)) return;
    await_download_report(console);
    flash_download_message(console);
    arm_download_timer(console, DownloadState::ENTERED_PROG_MODE);
}

bool send_sw_download(Console& console) {
    LinkState& state = console.state;
    if (state.serial_link.busy()) {
        console.platform.host.message_box("Channel Busy...Try Again", downloadTitle, MessageButtons::ok);
        tell_download_outcome(console, Outcome::refused("Channel Busy...Try Again"));
        end_download_and_resume(console);
        return false;
    }
    hold_link(console);
    send_frame(console, sw_download_frame(), ackReplyLength);
    return true;
}

void send_entr(Console& console) {
    DownloadSessionWriter(console.state.download).set_active(true);
    send_command(console, DownloadState::ENTR_SENT, "ENTR", 5);
}

void send_erase(Console& console) { send_command(console, DownloadState::ERASE_SENT, "E", 5); }

void send_program(Console& console) { send_command(console, DownloadState::PROG_SENT, "P", 5); }

void send_reset_command(Console& console) {
    pause_link_watch(console);
    send_command(console, DownloadState::RST_SENT, "RST", static_cast<int>(telemetryLength));
    show_countdown(console, "Successful !! Please Wait 15 sec.", 15, CountdownShow::modeless);
    // Frees the link the SW Download request claimed. Running the scheduler
    // here would discard "RST" before it has left the port.
    release_link(console);
    console.main.SwitchList.set_visible(true);
    console.state.link_watch_paused = false;
}

void expect_reply(Console& console) {
    DownloadSessionWriter(console.state.download)
        .set_expected_reply(expected_reply_for(console.state.download.state()));
}

bool reply_matches(const Bytes& chunk, const Bytes& expected) {
    return chunk.size() == expected.size() && std::equal(chunk.begin() + (chunk.empty() ? 0 : 1), chunk.end(),
                                                         expected.begin() + (expected.empty() ? 0 : 1));
}

std::string received_text(const Bytes& chunk) {
    return chunk.size() > 1 ? std::string(chunk.begin() + 1, chunk.end()) : std::string();
}

void download_reply(Console& console, const Bytes& chunk) {
    LinkState& state = console.state;
    switch (state.download.state()) {
        case DownloadState::ENTERED_PROG_MODE: report_reply(console, chunk); return;
        case DownloadState::S_REC_SENT: record_reply(console, chunk); return;
        case DownloadState::EOF_SENT:
            // The image has been accepted: the reset follows as after the wait.
            message_holding_chunks(console, "Should not Rcv a Msg in this state. ");
            image_sent(console);
            return;
        case DownloadState::RST_SENT:
            flash_download_message(console);
            handle_status_telemetry(console, chunk);
            return;
        case DownloadState::AWAIT_BOOT_SEC_RESP:
        case DownloadState::ERASE_SENT:
        case DownloadState::ERASE_ACK_1_EXPECTED:
        case DownloadState::ERASE_ACK_2_EXPECTED:
        case DownloadState::PROG_SENT:
        case DownloadState::ENTR_SENT: break;
        default: return;
    }
    expect_reply(console);
    if (!reply_matches(chunk, state.download.expected_reply())) {
        invalid_reply(console, chunk);
        return;
    }
    switch (state.download.state()) {
        case DownloadState::ERASE_SENT:
            enter_state(console, DownloadState::ERASE_ACK_1_EXPECTED);
            await_reply(console, download_reply_length(DownloadState::ERASE_ACK_1_EXPECTED));
            flash_download_message(console);
            arm_download_timer(console, DownloadState::ERASE_ACK_1_EXPECTED);
            return;
        case DownloadState::ERASE_ACK_1_EXPECTED:
            enter_state(console, DownloadState::ERASE_ACK_2_EXPECTED);
            flash_download_message(console);
            await_reply(console, download_reply_length(DownloadState::ERASE_ACK_2_EXPECTED));
            arm_download_timer(console, DownloadState::ERASE_ACK_2_EXPECTED);
            return;
        case DownloadState::ERASE_ACK_2_EXPECTED:
            send_program(console);
            flash_download_message(console);
            return;
        case DownloadState::PROG_SENT:
            enter_state(console, DownloadState::S_REC_SENT);
            DownloadSessionWriter(state.download).set_next_line(1);
            if (send_next_srec_line(console) == SrecSend::failed) {
                end_download_and_resume(console);
                return;
            }
            flash_download_message(console);
            arm_download_timer(console, DownloadState::S_REC_SENT);
            return;
        default:  // AWAIT_BOOT_SEC_RESP, ENTR_SENT
            send_erase(console);
            flash_download_message(console);
            return;
    }
}

void on_download_timeout(Console& console) {
    LinkState& state = console.state;
    console.main.download_timer.set_enabled(false);
    const std::string message = timeout_message(state.download.state());
    if (message.empty()) return;
    // A report that never checked, four bytes waiting for a fifth, is
    // reported as the bad report it is.
    if (state.download.active() && state.download.state() == DownloadState::ENTERED_PROG_MODE) {
        if (const auto chunk = take_held_chunk(console)) {
            report_reply(console, *chunk);
            return;
        }
    }
    if (state.download.state() == DownloadState::EOF_SENT) {
        image_sent(console);
        return;
    }
    report_download_failure(console, Outcome::no_answer(message));
    end_download_and_resume(console);
}

void handle_status_telemetry(Console& console, const Bytes& chunk) {
    LinkState& state = console.state;
    console.main.download_timer.set_enabled(false);
    if (chunk.size() < telemetryLength) {
        log_message(console, "Short telemetry dropped");
        // The reset's wait goes on: the whole telemetry may still come.
        if (state.download.active() && state.download.state() == DownloadState::RST_SENT)
            arm_download_timer(console, DownloadState::RST_SENT);
        return;
    }
    // Outside a download the controls come back, but supervision stays as
    // whatever else is running left it.
    auto finish = [&console, downloading = state.download.active()] {
        if (downloading) {
            end_download_and_resume(console);
        } else {
            end_download(console);
        }
    };
    if (!frame_sum_checks(chunk, telemetryLength)) {
        const std::string text = "Sys Status Telemetry msg with Wrong Checksum";
        if (state.download.active())
            report_download_failure(console, Outcome::refused(text));
        else
            console.message(text);
        finish();
        return;
    }
    // The hub has restarted and forgotten what was not saved to flash: the
    // next System Read and Port Read sweep load its settings again.
    state.reload_settings_from_hub();
    if (!status_telemetry_from_frame(chunk).needs_programming) {
        // An action that restarted the hub itself (a reset, the factory
        // defaults) holds the link and gives everything back at its end.
        if (!state.download.active() && state.link_watch_paused) return;
        ask_system_read(console);
        // The hub that was sent the reset after the image runs its new firmware.
        if (state.download.active() && state.download.state() == DownloadState::RST_SENT)
            tell_download_outcome(console, Outcome::done());
        finish();
        return;
    }
    offer_download(console);
}

}  // namespace talvern

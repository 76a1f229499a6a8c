/*
 * Starts a firmware download from the window's two buttons or with answers given up front, and
 * connects the form's events to the download. Both starts need the serial link, pause link
 * supervision, disable the controls through stop_gui_activity, choose a file and check it with
 * accept_download_file. download_firmware then hands over to start_download, which asks the
 * running application for its bootloader. on_bsl_entr_click hands over to send_entr, which talks
 * to a bootloader that is already running. Any refusal or cancel goes back through
 * end_download_and_resume.
 */
#include "core/download/download_commands.h"

#include <utility>

#include "core/console/console.h"
#include "core/download/download_controls.h"
#include "core/download/download_file_check.h"
#include "core/download/download_machine.h"
#include "core/download/download_session_writer.h"
#include "core/download/download_states.h"
#include "core/download/srec_file.h"
#include "core/panels/description_edit.h"
#include "core/platform/operator_host.h"

namespace talvern {

namespace {

// The bootloader dialogue runs over the serial line only.
bool serial_link_in_use(Console& console) {
    // Checked before anything is paused or disabled, so a refusal here leaves nothing to undo.
    if (console.state.link_mode == LinkType::serial) return true;
    const std::string text =
        "Firmware download works on the serial link only. Link to the hub over its serial port first.";
    console.platform.host.message_box(text, downloadTitle, MessageButtons::ok);
    tell_download_outcome(console, Outcome::refused(text));
    return false;
}

}  // namespace

void download_firmware(Console& console, OperationReport report, const std::optional<DownloadAnswers>& answers) {
    // The operation starts before the link check, so a refusal on a non-serial link has an
    // operation to finish.
    console.operations.start(OperationKind::download, std::move(report));
    if (!serial_link_in_use(console)) return;
    LinkState& state = console.state;
    pause_link_watch(console);
    // The hub list is hidden for the download; end_download_and_resume and send_reset_command show
    // it again.
    console.main.SwitchList.set_visible(false);
    // While the prompt flag is up, received chunks are only logged, so nothing reaches the
    // dialogue during the boxes and the file choice.
    DownloadSessionWriter(state.download).set_prompt_showing(true);
    DownloadSessionWriter(state.download).set_blink_on(false);
    stop_gui_activity(console);
    console.platform.host.message_box(
        "Download will start soon. All other activities will be disabled. Please select the download file.",
        downloadTitle, MessageButtons::ok);
    // Given answers replace the file dialog. An empty path, whether chosen or given, ends as
    // cancelled with noDownloadFile.
    DownloadSessionWriter(state.download).set_file_path(answers ? answers->file : get_srec_file_name(console));
    if (state.download.file_path().empty()) tell_download_outcome(console, Outcome::cancelled(noDownloadFile));
    // The check is skipped for an empty path; on a refusal accept_download_file has already told
    // its own outcome.
    const bool go = !state.download.file_path().empty() &&
                    accept_download_file(console, answers ? std::optional(answers->send_failing_file) : std::nullopt);
    // The flag goes down before either path, so the bootloader's replies reach the dialogue once
    // it starts.
    DownloadSessionWriter(state.download).set_prompt_showing(false);
    if (!go) {
        end_download_and_resume(console);
        return;
    }
    start_download(console);
}

// No operation is started here and the prompt flag is not raised. A cancelled file dialog ends
// without an outcome being told.
void on_bsl_entr_click(Console& console) {
    if (!serial_link_in_use(console)) return;
    LinkState& state = console.state;
    pause_link_watch(console);
    stop_gui_activity(console);
    flash_download_message(console);
    console.platform.host.message_box(
        "Sending BSL ENTR Command. All other activities will be disabled. Please select the download file.",
        downloadTitle, MessageButtons::ok);
    DownloadSessionWriter(state.download).set_file_path(get_srec_file_name(console));
    if (state.download.file_path().empty()) {
        end_download_and_resume(console);
        return;
    }
    console.platform.host.message_box("Download file " + state.download.file_path() + " selected", downloadTitle,
                                      MessageButtons::ok);
    if (!accept_download_file(console)) {
        end_download_and_resume(console);
        return;
    }
    // send_entr marks the session active and sends "ENTR" as plain characters.
    send_entr(console);
}

void wire_download(Console& console) {
    MainForm& form = console.main;
    // The handlers keep a pointer to the console, so the console must outlive the form's handlers.
    Console* c = &console;
    // The button gives an empty report and no answers, so every question goes to the operator.
    form.sw_download_button.on_click = [c] { download_firmware(*c, {}); };
    form.button_bsl_entr_cmd.on_click = [c] { on_bsl_entr_click(*c); };
    form.download_timer.on_tick = [c] { on_download_timeout(*c); };
    console.on_status_telemetry = [c](const Bytes& chunk) { handle_status_telemetry(*c, chunk); };
    console.on_download_reply = [c](const Bytes& chunk) { download_reply(*c, chunk); };
}

}  // namespace talvern

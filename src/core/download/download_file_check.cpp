/*
 * Checks the chosen download file as S-records and decides whether the download goes ahead. An
 * unreadable file is refused. A good file passes without a question. A bad file asks the operator,
 * or uses the preset answer.
 */
#include "core/download/download_file_check.h"

#include "core/console/console.h"
#include "core/download/download_controls.h"
#include "core/download/download_session_writer.h"
#include "core/download/download_states.h"
#include "core/download/srec_check.h"
#include "core/platform/operator_host.h"

namespace talvern {

bool accept_download_file(Console& console, std::optional<bool> send_anyway) {
    LinkState& state = console.state;
    const std::string& path = state.download.file_path();
    const SrecCheck check = check_srec_file(path);
    // The line count is stored even when the check fails, since a bad file may still be sent.
    DownloadSessionWriter(state.download).set_line_count(check.line_count);
    if (!check.read_error.empty()) {
        const std::string text = "The download file " + path + " could not be read: " + check.read_error;
        console.platform.host.message_box(text, downloadTitle, MessageButtons::ok);
        tell_download_outcome(console, Outcome::refused(text));
        return false;
    }
    if (check.good()) return true;
    // A bad_line of zero means no single line is at fault, only the image as a whole, such as a
    // missing termination record.
    const std::string finding = check.bad_line != 0 ? "Line " + std::to_string(check.bad_line) + " of " + path +
                                                          " is not a proper S-record: " + check.problem + "."
                                                    : path + " is not a whole S-record image: " + check.problem + ".";
    const std::string question =
        finding + "\n\nSend the file anyway, every line as it is? No stops the download; nothing has been sent.";
    // With no preset answer the box asks Yes/No with No as the default. With a preset answer it
    // only shows the question with OK.
    if (!send_anyway)
        send_anyway = console.platform.host.message_box(question, downloadTitle, MessageButtons::yes_no_default_no) ==
                      MessageAnswer::yes;
    else
        console.platform.host.message_box(question, downloadTitle, MessageButtons::ok);
    if (*send_anyway) return true;
    // Declining ends as cancelled, not refused, and the outcome says nothing was sent.
    tell_download_outcome(console, Outcome::cancelled(finding + " Nothing was sent."));
    return false;
}

}  // namespace talvern

/*
 * Picks an S-record file through the host's open-file dialog and sends it to the bootloader one
 * line at a time. read_srec_line reopens the file on every call. When the session's cursor names
 * the same file at a line not past the one wanted, it seeks to the saved offset instead of reading
 * from the top. send_next_srec_line fetches the session's next_line with it, moves next_line on,
 * updates the caption and the operation progress, then sends the line as a frame.
 */
#include "core/download/srec_file.h"

#include "core/console/console.h"
#include "core/download/download_controls.h"
#include "core/download/download_session_writer.h"
#include "core/download/srec_lines.h"
#include "core/serial/frames.h"

namespace talvern {

namespace {

constexpr const char* endOfFileMessage =
    "EOF found. Either Empty file or Firmware could not detect the End of S Records";

}  // namespace

OpenFileRequest srec_file_request() {
    OpenFileRequest request;
    request.default_extension = "s99";
    request.filter = " SW download s19 files(*.s19) |*.s19| SW download s99 files(*.s99) |*.S99|";
    request.filter_index = 2;
    return request;
}

std::string get_srec_file_name(Console& console) { return console.platform.host.open_file(srec_file_request()); }

SrecRead read_srec_line(Console& console, const std::string& path, std::int32_t n, std::string& reason) {
    LinkState& state = console.state;
    SrecLineReader reader(path);
    if (!reader.ok()) {
        reason = reader.error();
        return SrecRead::failed;
    }
    std::int32_t line = 1;
    // Resumes only when the cursor is for this path, lies between 1 and n, and the seek succeeds.
    // A failed seek leaves the reader failed, and the loop below then reports that failure.
    if (state.download.cursor_path() == path && state.download.cursor_line() >= 1 &&
        state.download.cursor_line() <= n && reader.seek(state.download.cursor_offset()))
        line = state.download.cursor_line();
    std::string text;
    for (;; ++line) {
        if (!reader.next(text)) {
            if (!reader.ok()) {
                reason = reader.error();
                return SrecRead::failed;
            }
            return SrecRead::end_of_file;
        }
        if (line == n) break;
    }
    DownloadSessionWriter session(state.download);
    // The cursor now holds line n+1 and the offset just past line n's terminator, so a call for
    // n+1 reads no earlier line.
    session.set_cursor(path, n + 1, reader.offset());
    session.set_line(Bytes(text.begin(), text.end()));
    return SrecRead::line;
}

SrecSend send_next_srec_line(Console& console) {
    LinkState& state = console.state;
    std::string reason;
    for (;;) {
        const SrecRead read = read_srec_line(console, state.download.file_path(), state.download.next_line(), reason);
        if (read == SrecRead::failed) {
            report_download_failure(console, Outcome::refused("The download file " + state.download.file_path() +
                                                              " could not be read: " + reason));
            return SrecSend::failed;
        }
        if (read == SrecRead::end_of_file) {
            console.message(endOfFileMessage);
            return SrecSend::end_of_file;
        }
        // An empty line moves next_line on and reads again; because the cursor already sits at
        // that line, the retry costs one seek.
        if (!state.download.line().empty()) break;
        DownloadSessionWriter(state.download)
            .set_next_line(state.download.next_line() + 1);  // an empty line holds nothing to send
    }
    const std::int32_t sent = state.download.next_line();
    // next_line passes the sent line before the send, so the next call takes the following line.
    DownloadSessionWriter(state.download).set_next_line(sent + 1);
    std::string progress = "Sending line " + std::to_string(sent);
    // With a line count of 0, only the line number is shown.
    if (state.download.line_count() > 0) progress += " of " + std::to_string(state.download.line_count());
    console.main.download_progress.set_caption(progress);
    console.operations.progress(OperationKind::download, sent, state.download.line_count());
    send_frame(console, state.download.line(), ackReplyLength);
    return SrecSend::sent;
}

}  // namespace talvern

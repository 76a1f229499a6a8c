#include "core/download/srec_file.h"

#include "core/console/console.h"
#include "core/download/download_controls.h"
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
    if (state.srec_cursor_path == path && state.srec_cursor_line >= 1 && state.srec_cursor_line <= n &&
        reader.seek(state.srec_cursor_offset))
        line = state.srec_cursor_line;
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
    state.srec_cursor_path = path;
    state.srec_cursor_line = n + 1;
    state.srec_cursor_offset = reader.offset();
    state.srec_line.assign(text.begin(), text.end());
    return SrecRead::line;
}

SrecSend send_next_srec_line(Console& console) {
    LinkState& state = console.state;
    std::string reason;
    for (;;) {
        const SrecRead read = read_srec_line(console, state.srec_file_path, state.srec_line_number, reason);
        if (read == SrecRead::failed) {
            report_download_failure(console, Outcome::refused("The download file " + state.srec_file_path +
                                                              " could not be read: " + reason));
            return SrecSend::failed;
        }
        if (read == SrecRead::end_of_file) {
            console.message(endOfFileMessage);
            return SrecSend::end_of_file;
        }
        if (!state.srec_line.empty()) break;
        ++state.srec_line_number;  // an empty line holds nothing to send
    }
    const std::int32_t sent = state.srec_line_number++;
    std::string progress = "Sending line " + std::to_string(sent);
    if (state.srec_line_count > 0) progress += " of " + std::to_string(state.srec_line_count);
    console.main.download_progress.set_caption(progress);
    console.operations.progress(OperationKind::download, sent, state.srec_line_count);
    state.tx_frame = state.srec_line;
    send_frame(console, ackReplyLength);
    return SrecSend::sent;
}

}  // namespace talvern

#include "core/download/download_file_check.h"

#include "core/console/console.h"
#include "core/download/download_states.h"
#include "core/download/srec_check.h"
#include "core/platform/operator_host.h"

namespace talvern {

bool accept_download_file(Console& console) {
    LinkState& state = console.state;
    const std::string& path = state.srec_file_path;
    const SrecCheck check = check_srec_file(path);
    state.srec_line_count = check.line_count;
    if (!check.read_error.empty()) {
        console.platform.host.message_box("The download file " + path + " could not be read: " + check.read_error,
                                          downloadTitle, MessageButtons::ok);
        return false;
    }
    if (check.good()) return true;
    const std::string finding = check.bad_line != 0 ? "Line " + std::to_string(check.bad_line) + " of " + path +
                                                          " is not a proper S-record: " + check.problem + "."
                                                    : path + " is not a whole S-record image: " + check.problem + ".";
    const MessageAnswer answer = console.platform.host.message_box(
        finding + "\n\nSend the file anyway, every line as it is? No stops the download; nothing has been sent.",
        downloadTitle, MessageButtons::yes_no_default_no);
    return answer == MessageAnswer::yes;
}

}  // namespace talvern

// Any file as a firmware download file: the whole-file check, the question
// it puts to the operator, and the line reader the download sends from,
// reading on line by line and jumping back.
#include "core/download/srec_file.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check.h"
#include "core/app/wiring.h"
#include "core/console/console.h"
#include "core/download/download_file_check.h"
#include "core/download/download_session_writer.h"
#include "core/download/srec_check.h"
#include "sim/virtual/virtual_platform.h"

namespace {

using namespace talvern;

// Answers the send-anyway question as the input says; counts the questions.
class AnsweringOperator : public OperatorHost {
public:
    // Every call counts as one question; a box with only an OK button is answered OK, and any
    // other box gets the answer this input chose.
    MessageAnswer message_box(const std::string&, const std::string&, MessageButtons buttons) override {
        ++questions;
        if (buttons == MessageButtons::ok) return MessageAnswer::ok;
        return answer;
    }
    std::string open_file(const OpenFileRequest&) override { return ""; }
    std::string save_file(const OpenFileRequest&) override { return ""; }
    void show_modal(Form&) override {}

    // Set from the input before each check, so one run tries both answers.
    MessageAnswer answer = MessageAnswer::no;
    // Reset to 0 before accept_download_file, so the count covers that one call only.
    int questions = 0;
};

// One console for the whole run: the inputs share nothing but its download
// file's name, whose read position each input forgets first.
struct Rig {
    // Wired once, because the Rig lives in a function-local static and is built once for the whole
    // run.
    Rig() { wire_console(console); }

    sim::VirtualPlatform virtual_platform;
    AnsweringOperator host;
    // Members are built in the order they are declared, so the platform and the host exist before
    // the console is built from them.
    Console console{Platform{virtual_platform.loop, virtual_platform.serial, virtual_platform.snmp,
                             virtual_platform.scanner, virtual_platform.mibs, host, virtual_platform.profile,
                             virtual_platform.windows, virtual_platform.folder.string()}};
    // Each input overwrites this one file, which is also the name the download session is pointed
    // at.
    std::string path = (virtual_platform.folder / "image.s19").string();
};

// The lines of `text`, each ending at CR, CR LF or LF (or the end).
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        // A CR directly followed by LF ends one line, not two; for example "a\r\nb\rc\n" gives
        // "a", "b", "c", and "\n\n" gives two empty lines.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    // Text after the last break becomes a line only if it is not empty, so "a\n" gives one line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Yields the download's current line as a string, or "<end>" past the last line; a failed read
// fails the check.
std::string read_line(Console& console, const std::string& path, std::int32_t n) {
    std::string reason;
    const SrecRead read = read_srec_line(console, path, n, reason);
    check(read != SrecRead::failed, "a file that exists reads");
    if (read == SrecRead::end_of_file) return "<end>";
    return std::string(console.state.download.line().begin(), console.state.download.line().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    FuzzedDataProvider in(data, size);
    rig.host.answer = in.ConsumeBool() ? MessageAnswer::yes : MessageAnswer::no;
    // Taken before the remaining bytes, so the file's contents are everything after it.
    const auto jump = in.ConsumeIntegral<std::uint16_t>();
    const std::string contents = in.ConsumeRemainingBytesAsString();
    // Truncating keeps no bytes of the previous input's longer file.
    std::ofstream(rig.path, std::ios::binary | std::ios::trunc) << contents;
    LinkState& state = rig.console.state;
    // Each input starts from the top of its file.
    DownloadSessionWriter session(state.download);
    session.set_cursor("", state.download.cursor_line(), state.download.cursor_offset());
    session.set_file_path(rig.path);

    const std::vector<std::string> lines = split_lines(contents);
    const SrecCheck found = check_srec_file(rig.path);
    check(found.read_error.empty(), "a file that exists is checked");
    check(found.line_count == static_cast<std::int32_t>(lines.size()), "every line is counted once");

    // first_bad is 1-based and 0 means no bad line; for lines "S0…", "", "junk", it becomes 3.
    // Empty lines are neither bad nor a termination.
    std::int32_t first_bad = 0;
    bool terminated = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        if (!srec_line_problem(lines[i]).empty()) {
            if (first_bad == 0) first_bad = static_cast<std::int32_t>(i + 1);
        } else if (first_bad == 0 && is_termination_record(lines[i])) {
            terminated = true;
        }
    }
    check(found.bad_line == first_bad, "the first bad line is the one named");
    check(found.good() == (first_bad == 0 && terminated), "a good file is whole records with a termination");

    rig.host.questions = 0;
    const bool goes_ahead = accept_download_file(rig.console);
    // A file that fails the check goes ahead only when the operator answers yes.
    check(goes_ahead == (found.good() || rig.host.answer == MessageAnswer::yes), "only the operator sends a bad file");
    check(rig.host.questions == (found.good() ? 0 : 1), "one question for a bad file, none for a good one");
    check(state.download.line_count() == found.line_count, "the download knows the file's line count");

    for (std::size_t i = 0; i < lines.size(); ++i)
        check(read_line(rig.console, rig.path, static_cast<std::int32_t>(i + 1)) == lines[i],
              "reading on gives each line");
    check(read_line(rig.console, rig.path, static_cast<std::int32_t>(lines.size() + 1)) == "<end>",
          "after the last line comes the end");
    if (!lines.empty()) {
        const std::size_t back = jump % lines.size();
        check(read_line(rig.console, rig.path, static_cast<std::int32_t>(back + 1)) == lines[back],
              "a jump back gives that line");
    }
    return 0;
}

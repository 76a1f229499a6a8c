#pragma once

#include <cstdint>
#include <string>

#include "core/platform/operator_host.h"

namespace talvern {

class Console;

// What the open-file dialog of a download offers: the ".s19" and ".s99"
// entries, the second one preselected.
OpenFileRequest srec_file_request();
// Shows the open-file dialog; the chosen file's full path, or "".
std::string get_srec_file_name(Console& console);

enum class SrecRead { line, end_of_file, failed };

// Fills the session's line with line `n` (from 1) of the file at `path`, without its
// terminator (CR, CR LF or LF). Reading on from the line read last starts
// where that line ended, so a file sent line by line is read once. On
// failure `reason` says why.
SrecRead read_srec_line(Console& console, const std::string& path, std::int32_t n, std::string& reason);

enum class SrecSend { sent, end_of_file, failed };

// Sends the session's next line of its file unchanged, skipping empty
// lines, and shows which line goes out of how many. At the end of the file
// it tells the operator and sends nothing; a file that cannot be read is
// reported with its name and the reason.
SrecSend send_next_srec_line(Console& console);

}  // namespace talvern

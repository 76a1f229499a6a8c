#pragma once

#include <optional>

namespace talvern {

class Console;

// Reads the session's file as S-records before anything is sent. A good file
// goes ahead without a question; a file that cannot be read is reported and
// refused; a bad line or a missing termination record is named, and the
// operator chooses to stop (the default) or to send the file anyway; with
// `send_anyway` given the choice is made already, and the question is only
// told. Returns whether the download goes ahead. Sets the session's line count.
bool accept_download_file(Console& console, std::optional<bool> send_anyway = std::nullopt);

}  // namespace talvern

#pragma once

#include <string>

namespace talvern {

// What a file holds before rows are appended to it.
struct RecordFileStart {
    bool exists = false;
    bool empty = true;
    std::string first_line;       // without its end of line
    bool ends_in_newline = true;  // false when a row was cut off
    std::string error;            // the system's reason when it could not be read
};

RecordFileStart inspect_record_file(const std::string& path);

// Appends `text` and waits until it is on the disk, so a crash or a power
// cut loses at most the row being written. The file is opened for this one
// write only; it is created when `create` is set and must exist otherwise.
// Returns "" on success, else the system's reason.
std::string append_record(const std::string& path, const std::string& text, bool create);

}  // namespace talvern

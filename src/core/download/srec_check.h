#pragma once

#include <cstdint>
#include <string>

namespace talvern {

// What reading a whole download file as S-records found.
struct SrecCheck {
    std::string read_error;       // not empty: the file could not be opened or read, and why
    std::int32_t line_count = 0;  // lines of the file
    std::int32_t bad_line = 0;    // the first line that is not a proper record, from 1; 0: none
    std::string problem;          // what is wrong with bad_line, or that no termination record was found
    bool good() const { return read_error.empty() && problem.empty(); }
};

// Checks one line: "S", a type digit, the byte count, address, data and
// checksum in hex. Returns what is wrong, or "" for a proper record.
std::string srec_line_problem(const std::string& line);
bool is_termination_record(const std::string& line);

// Reads the file once and checks every line that is not empty, and that a
// termination record (S7, S8 or S9) is there.
SrecCheck check_srec_file(const std::string& path);

}  // namespace talvern

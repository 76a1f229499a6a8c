/*
 * Validates S-record text. srec_line_problem checks one line's prefix, type, hex digits, byte
 * count, room for the address and checksum, and the checksum itself, in that order, and returns
 * the first problem as a sentence. check_srec_file runs that check over a file read through
 * SrecLineReader, keeps only the first bad line, and looks for a termination record. Hex digits
 * are accepted in either case.
 */
#include "core/download/srec_check.h"

#include <cstdio>

#include "core/download/srec_lines.h"

namespace talvern {

namespace {

// Returns -1 for any character that is not a hex digit; the caller rejects the line on a negative
// result.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string hex_byte(unsigned value) {
    char text[3];
    // Masks to the low byte, so the text is always two upper-case digits.
    std::snprintf(text, sizeof text, "%02X", value & 0xFFU);
    return text;
}

// Bytes of the address field of each record type; 0: no such type.
int address_length(char type) {
    switch (type) {
        case '0':
        case '1':
        case '5':
        case '9': return 2;
        case '2':
        case '6':
        case '8': return 3;
        case '3':
        case '7': return 4;
        default: return 0;
    }
}

}  // namespace

std::string srec_line_problem(const std::string& line) {
    if (line.empty() || line[0] != 'S') return "it does not start with \"S\"";
    if (line.size() < 2 || address_length(line[1]) == 0)
        return "its type is not one of S0, S1, S2, S3, S5, S6, S7, S8 and S9";
    for (std::size_t i = 2; i < line.size(); ++i)
        if (hex_value(line[i]) < 0) return "character " + std::to_string(i + 1) + " is not a hex digit";
    // Counts every hex digit after "S" and the type, including the count byte and the checksum.
    const std::size_t digits = line.size() - 2;
    if (digits < 2) return "it has no byte count";
    if (digits % 2 != 0) return "it has an odd number of hex digits";
    const auto count = static_cast<unsigned>(hex_value(line[2]) * 16 + hex_value(line[3]));
    // For "S1030000FC", digits is 8, so 3 bytes follow the count, which matches the count 03.
    const std::size_t bytes_after_count = digits / 2 - 1;
    if (count != bytes_after_count)
        return "its byte count is " + std::to_string(count) + " but " + std::to_string(bytes_after_count) +
               " bytes follow it";
    // A record needs its address bytes plus one checksum byte, so S1 needs a count of at least 3.
    if (count < static_cast<unsigned>(address_length(line[1])) + 1)
        return "its byte count " + std::to_string(count) + " is too small for its address and checksum";
    unsigned sum = 0;
    // Sums the count, address and data bytes, stopping before the last pair, which is the
    // checksum.
    for (std::size_t i = 2; i + 2 < line.size(); i += 2)
        sum += static_cast<unsigned>(hex_value(line[i]) * 16 + hex_value(line[i + 1]));
    // For "S1030000FC": 03+00+00 = 03, and the complement of 03 masked to a byte is FC, which
    // matches.
    const unsigned expected = ~sum & 0xFFU;
    const auto checksum =
        static_cast<unsigned>(hex_value(line[line.size() - 2]) * 16 + hex_value(line[line.size() - 1]));
    if (checksum != expected) return "its checksum is " + hex_byte(checksum) + " but should be " + hex_byte(expected);
    return "";
}

bool is_termination_record(const std::string& line) {
    return line.size() >= 2 && line[0] == 'S' && (line[1] == '7' || line[1] == '8' || line[1] == '9');
}

SrecCheck check_srec_file(const std::string& path) {
    SrecCheck check;
    SrecLineReader reader(path);
    bool terminated = false;
    for (std::string line; reader.next(line);) {
        ++check.line_count;
        // Lines after the first bad one are still counted, so line_count is the whole file; empty
        // lines are skipped unchecked.
        if (line.empty() || check.bad_line != 0) continue;
        if (std::string problem = srec_line_problem(line); !problem.empty()) {
            check.bad_line = check.line_count;
            check.problem = std::move(problem);
        } else if (is_termination_record(line)) {
            terminated = true;
        }
    }
    // A read error returns at once, without the termination test.
    if (!reader.ok()) {
        check.read_error = reader.error();
        return check;
    }
    // Runs only when every line passed. A file made only of empty lines has line_count above 0, so
    // it gets the termination message, not "the file is empty".
    if (check.bad_line == 0 && !terminated)
        check.problem = check.line_count == 0 ? "the file is empty" : "no line is a termination record (S7, S8 or S9)";
    return check;
}

}  // namespace talvern

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/platform/serial_port.h"

namespace talvern::sim {

// One Motorola S-record, as the bootloader reads it.
struct SRecord {
    char type = '0';  // '0' to '9'
    std::uint32_t address = 0;
    Bytes data;

    bool is_data() const { return type == '1' || type == '2' || type == '3'; }
    bool is_termination() const { return type == '7' || type == '8' || type == '9'; }
};

enum class SRecordError { none, format, checksum };

struct SRecordParse {
    SRecordError error = SRecordError::none;
    SRecord record;
};

// The value of one hex digit, upper or lower case.
std::optional<int> hex_digit(char c);

// Reads one record given without its line end: "S", the type digit, the
// byte count, the address, the data and the checksum (ones' complement of
// the low byte of the sum of count, address and data bytes), all in hex.
SRecordParse parse_srecord(std::string_view text);

}  // namespace talvern::sim

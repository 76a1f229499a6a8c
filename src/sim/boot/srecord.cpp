/*
 * Decodes a single S-record. It checks the framing, type and even length, turns hex pairs into
 * bytes, checks the byte count and checksum, and only then fills in the type, a big-endian address
 * and the data bytes.
 */
#include "sim/boot/srecord.h"

namespace talvern::sim {

namespace {

// Length of the address field for each record type; 0 for a type that does not exist.
std::size_t address_length(char type) {
    // Type 4 and any non-digit map to 0, which parse_srecord reports as a format error.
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

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

SRecordParse parse_srecord(std::string_view text) {
    SRecordParse result;
    const std::size_t address_bytes = text.size() >= 2 ? address_length(text[1]) : 0;
    // "S" and the type take two characters and every byte takes two, so a well-formed record
    // always has an even length.
    if (text.size() < 4 || text[0] != 'S' || address_bytes == 0 || text.size() % 2 != 0) {
        result.error = SRecordError::format;
        return result;
    }
    Bytes bytes;
    for (std::size_t at = 2; at < text.size(); at += 2) {
        const auto high = hex_digit(text[at]);
        const auto low = hex_digit(text[at + 1]);
        if (!high || !low) {
            result.error = SRecordError::format;
            return result;
        }
        bytes.push_back(static_cast<std::uint8_t>(*high * 16 + *low));
    }
    // bytes: count, address, data, checksum
    if (bytes[0] != bytes.size() - 1 || bytes[0] < address_bytes + 1) {
        result.error = SRecordError::format;
        return result;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
    // Ones' complement of the low byte of the sum, e.g. bytes 03 00 00 sum to 3, giving FC, so
    // "S1030000FC" passes.
    if (static_cast<std::uint8_t>(~sum) != bytes.back()) {
        result.error = SRecordError::checksum;
        return result;
    }
    result.record.type = text[1];
    // Address bytes are read most significant first.
    for (std::size_t i = 0; i < address_bytes; ++i) result.record.address = result.record.address << 8 | bytes[1 + i];
    result.record.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(1 + address_bytes), bytes.end() - 1);
    return result;
}

}  // namespace talvern::sim

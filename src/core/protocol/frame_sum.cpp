/*
 * Builds and checks the hub's frame checksum: the plain sum of the bytes before it, written after
 * the frame's fields as two bytes, high byte first.
 */
#include "core/protocol/frame_sum.h"

namespace talvern {

std::uint32_t frame_sum(const Bytes& bytes, std::size_t count) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// The caller must size frame to at least count + 2 bytes.
void put_frame_sum(Bytes& frame, std::size_t count) {
    const std::uint32_t sum = frame_sum(frame, count);
    // Example: bytes 0x04 and 0xFE sum to 0x102, which is written as 0x01 then 0x02.
    frame[count] = static_cast<std::uint8_t>(sum >> 8 & 0xFFU);
    frame[count + 1] = static_cast<std::uint8_t>(sum & 0xFFU);
}

bool frame_sum_checks(const Bytes& bytes, std::size_t length) {
    if (length < 2 || bytes.size() < length) return false;
    return frame_sum(bytes, length - 2) == static_cast<std::uint32_t>(bytes[length - 2]) * 256U + bytes[length - 1];
}

}  // namespace talvern

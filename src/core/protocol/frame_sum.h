#pragma once

#include <cstddef>
#include <cstdint>

#include "core/protocol/bytes.h"

namespace talvern {

// The checksum of the hub's frames: the sum of the bytes before it, sent as
// two bytes, high byte first.
std::uint32_t frame_sum(const Bytes& bytes, std::size_t count);

// Writes the sum of frame[0..count-1] into frame[count] and frame[count+1].
void put_frame_sum(Bytes& frame, std::size_t count);

// Whether the first `length` bytes are a frame whose last two bytes hold the
// sum of the ones before them.
bool frame_sum_checks(const Bytes& bytes, std::size_t length);

}  // namespace talvern

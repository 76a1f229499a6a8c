#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/state/link_state.h"

namespace talvern {

class Console;

// Field bytes each decoder reads (indices 0 to n-1 of decode_frame).
constexpr std::size_t systemStatusFields = 25;
constexpr std::size_t portStatusFields = 25;
constexpr std::size_t portDebugFields = 14;

inline unsigned word_at(const Bytes& reply, std::size_t at) { return reply[at] * 256U + reply[at + 1]; }

inline bool bit_set(std::uint8_t byte, unsigned bit) { return (byte >> bit & 1U) != 0; }

// Ten one-byte characters starting at `at`, nothing trimmed.
inline std::string text_at(const Bytes& reply, std::size_t at) {
    return std::string(reply.begin() + static_cast<std::ptrdiff_t>(at),
                       reply.begin() + static_cast<std::ptrdiff_t>(at + 10));
}

// False, after logging why, when decode_frame is shorter than `fields` or
// `port` is not a port index.
bool reply_usable(Console& console, std::size_t fields, int port = 0);

}  // namespace talvern

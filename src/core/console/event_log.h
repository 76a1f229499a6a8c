#pragma once

#include <cstddef>
#include <string>

#include "core/state/link_state.h"

namespace talvern {

class Console;

// The on-screen log keeps this many of the newest lines.
constexpr std::size_t logLineCap = 10000;

// " -4-0-4" style rendering: each byte as "-" and upper-case hex, no leading zeros.
std::string render_bytes(const Bytes& bytes, std::size_t count);

// The label of a frame or chunk in the log.
std::string tx_label(const LinkState& state, const Bytes& frame);
std::string rx_label(const LinkState& state, const Bytes& chunk);

void log_line(Console& console, const std::string& text);
void log_message(Console& console, const std::string& text);
void log_tx(Console& console, const Bytes& frame);
// Logs bytes 0 to `last_index` of a received chunk.
void log_rx(Console& console, const Bytes& chunk, int last_index);
void clear_log(Console& console);

}  // namespace talvern

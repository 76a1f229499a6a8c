#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/state/link_constants.h"

namespace talvern {

class Console;

// A control's text as the 16-bit field the hub expects: -32768 to 65535, so
// a value the hub sent (read back as unsigned) goes back bit for bit.
std::optional<std::uint16_t> parse_word(const std::string& text);

// Writes the 16-bit sum of tx_frame[0..n-1] into bytes n and n+1, high first.
void append_checksum(Console& console, int n);
// Logs tx_frame and hands it to the serial transport.
void send_frame(Console& console, int reply_length);

void build_system_write(Console& console);
void build_flash_write(Console& console);
void build_port_write(Console& console);
void build_system_read(Console& console);
void build_port_read(Console& console);
void build_port_debug_read(Console& console);

}  // namespace talvern

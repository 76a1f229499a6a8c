#pragma once

#include "core/protocol/bytes.h"
#include "core/state/link_constants.h"

namespace talvern {

class Console;

// Logs a request and hands it to the serial transport, awaiting a reply of
// `reply_length` bytes.
void send_frame(Console& console, const Bytes& frame, int reply_length);
// The next status poll comes a full interval from now.
void restart_auto_refresh(Console& console);

void build_system_write(Console& console);
void build_flash_write(Console& console);
void build_port_write(Console& console);
void build_system_read(Console& console);
void build_port_read(Console& console);
void build_port_debug_read(Console& console);

}  // namespace talvern

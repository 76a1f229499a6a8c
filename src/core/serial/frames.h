#pragma once

#include "core/state/link_constants.h"

namespace talvern {

class Console;

// Logs tx_frame and hands it to the serial transport.
void send_frame(Console& console, int reply_length);

void build_system_write(Console& console);
void build_flash_write(Console& console);
void build_port_write(Console& console);
void build_system_read(Console& console);
void build_port_read(Console& console);
void build_port_debug_read(Console& console);

}  // namespace talvern

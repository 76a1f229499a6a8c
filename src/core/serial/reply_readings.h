#pragma once

#include "core/protocol/bytes.h"

namespace talvern {

class Console;

// A read's reply decoded into the hub's reading and shown in the window. A
// reply too short for its decoder, or for a port index outside 0 to 23, is
// logged and dropped.
void show_system_read(Console& console, const Bytes& reply);
// Port telemetry, then the port's settings the first time after its flag in
// port_settings_loaded was cleared.
void show_port_read(Console& console, int port, const Bytes& reply);
void show_port_debug_read(Console& console, int port, const Bytes& reply);

}  // namespace talvern

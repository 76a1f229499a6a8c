#pragma once

namespace talvern {

class Console;

// Decode decode_frame (a System Read, Port Read or Port Debug Read reply, or
// the SNMP cycle's buffer of the same layout) into the main window.
void decode_system_status(Console& console);
void decode_port_status(Console& console, int port);
void decode_port_debug(Console& console, int port);

}  // namespace talvern

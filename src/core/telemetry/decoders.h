#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/protocol/hub_values.h"

namespace talvern {

class Console;

// Decode decode_frame (a System Read, Port Read or Port Debug Read reply, or
// the SNMP cycle's buffer of the same layout) into the main window. A buffer
// too short for its decoder, or a port index outside 0 to 23, is logged and
// left alone.
void decode_system_status(Console& console);

// Whether the reply carries the port's detected class (byte 12): a serial
// Port Read does; the SNMP cycle's buffer does not, since no MIB object
// holds it.
enum class ClassField { carried, absent };
// The class caption of a port whose class the link does not carry.
constexpr const char* classUnknownCaption = "-";

// Port telemetry, then the port's settings the first time after its flag in
// port_settings_loaded was cleared.
void decode_port_status(Console& console, int port, ClassField class_field = ClassField::carried);
void decode_port_debug(Console& console, int port);

// The window and the history take the hub's readings here, and the window
// its settings while they are being reloaded.
void show_system_status(Console& console, const SystemStatus& status);
void show_port_status(Console& console, std::size_t p, const PortStatus& status, ClassField class_field);
void show_port_debug(Console& console, std::size_t p, const PortDebug& debug);

// The status caption a port mode shows; "" for mode 9, which keeps the one
// shown before.
std::string port_mode_caption(std::uint8_t mode);

}  // namespace talvern

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/protocol/hub_values.h"

namespace talvern {

class Console;

// Whether the link carries the port's detected class: a serial Port Read
// does; the SNMP link does not, since no MIB object holds it.
enum class ClassField { carried, absent };
// The class caption of a port whose class the link does not carry.
constexpr const char* classUnknownCaption = "-";

// The window and the history take the hub's readings here, whichever link
// brought them, and the window its settings while they are being reloaded:
// the system's while settings_reload_pending is set, a port's the first time
// after its flag in port_settings_loaded was cleared.
void show_system_status(Console& console, const SystemStatus& status);
void show_port_status(Console& console, std::size_t p, const PortStatus& status, ClassField class_field);
void show_port_debug(Console& console, std::size_t p, const PortDebug& debug);

// The status caption a port mode shows; "" for mode 9, which keeps the one
// shown before.
std::string port_mode_caption(std::uint8_t mode);

}  // namespace talvern

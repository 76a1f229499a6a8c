#pragma once

#include <optional>

#include "core/protocol/hub_values.h"

namespace talvern {

class Console;

// The hub's readings as its agent answers them, in the typed values a serial
// reply decodes into. An object that does not answer leaves its field zero
// (a port's mode 1), texts are ten characters padded with zero bytes, and a
// number too large for its field is clamped and logged.

// The unit's objects; the firmware revision and the port count take effect
// as each is read. Nothing when a Set Link closed the link meanwhile.
std::optional<SystemStatus> read_system_status(Console& console);

// Port p's objects but its resistance. No object carries the detected class
// or the bypasses: they read 0, and legacy detection reads as set.
PortStatus read_port_status(Console& console, int p);

}  // namespace talvern

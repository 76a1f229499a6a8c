#pragma once

#include <cstddef>

#include "core/state/link_state.h"

namespace talvern {

class Console;

// Copies the settings of a Port Read reply into port p's controls, once
// after the port's flag in port_settings_loaded was cleared.
void load_port_settings(Console& console, std::size_t p, const Bytes& reply);

}  // namespace talvern

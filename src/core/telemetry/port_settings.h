#pragma once

#include <cstddef>

#include "core/protocol/hub_values.h"

namespace talvern {

class Console;

// Copies the settings a Port Read reported into port p's controls, once
// after the port's flag in port_settings_loaded was cleared.
void load_port_settings(Console& console, std::size_t p, const PortSettings& settings);

}  // namespace talvern

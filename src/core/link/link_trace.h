#pragma once

#include <string>

#include "core/state/link_state.h"

namespace talvern {

class Console;

// The link category of the diagnostic log: a change of the link, named by its
// type and hub, as "serial link COM1 (/dev/ttyUSB0) opened" or
// "SNMP link 192.168.1.20 lost".
void trace_link(Console& console, LinkType type, const std::string& event);

}  // namespace talvern

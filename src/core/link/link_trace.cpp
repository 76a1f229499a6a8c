/*
 * Writes one line to the log's link category, naming the link type and its hub from console.state.
 * The text is built inside a lambda handed to log_to.
 */
#include "core/link/link_trace.h"

#include "core/console/console.h"
#include "core/platform/serial_port.h"

namespace talvern {

void trace_link(Console& console, LinkType type, const std::string& event) {
    log_to(console.platform.log, LogCategory::link, [&] {
        const LinkState& state = console.state;
        if (type == LinkType::snmp) return "SNMP link " + state.agent_address + " " + event;
        return "serial link COM" + std::to_string(state.com_port) + " (" + console.serial.device_path(state.com_port) +
               ") " + event;
    });
}

}  // namespace talvern

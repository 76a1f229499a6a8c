/*
 * Guards decoders against replies that are too short for their fields or aimed at a port outside 0
 * to portCount - 1, logging each rejection.
 */
#include "core/telemetry/reply_fields.h"

#include "core/console/console.h"
#include "core/console/event_log.h"

namespace talvern {

bool reply_usable(Console& console, std::size_t fields, int port) {
    const std::size_t size = console.state.decode_frame.size();
    // A 5-byte frame checked for 6 fields is dropped.
    if (size < fields) {
        log_message(console, "Short reply dropped (" + std::to_string(size) + " bytes)");
        return false;
    }
    if (port < 0 || port >= portCount) {
        log_message(console, "Reply for port index " + std::to_string(port) + " dropped");
        return false;
    }
    return true;
}

}  // namespace talvern

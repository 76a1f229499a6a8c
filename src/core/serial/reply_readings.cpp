/*
 * Checks a read's reply against its decoder's field count and the port index, then decodes it with
 * the frame codec and passes the result to the window's display functions.
 */
#include "core/serial/reply_readings.h"

#include <cstddef>
#include <string>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/protocol/frame_codec.h"
#include "core/telemetry/decoders.h"

namespace talvern {

namespace {

// False, after logging why, when the reply is shorter than `fields` or
// `port` is not a port index.
bool reply_usable(Console& console, const Bytes& reply, std::size_t fields, int port = 0) {
    // fields does not count the checksum, so a System Read reply of 25 bytes is decoded even
    // without its last two bytes.
    if (reply.size() < fields) {
        log_message(console, "Short reply dropped (" + std::to_string(reply.size()) + " bytes)");
        return false;
    }
    // System Read passes the default port 0, so only the port readings can fail this test.
    if (port < 0 || port >= portCount) {
        log_message(console, "Reply for port index " + std::to_string(port) + " dropped");
        return false;
    }
    return true;
}

}  // namespace

void show_system_read(Console& console, const Bytes& reply) {
    if (!reply_usable(console, reply, systemStatusFields)) return;
    show_system_status(console, system_status_from_reply(reply));
}

void show_port_read(Console& console, int port, const Bytes& reply) {
    if (!reply_usable(console, reply, portStatusFields, port)) return;
    show_port_status(console, static_cast<std::size_t>(port), port_status_from_reply(reply), ClassField::carried);
}

void show_port_debug_read(Console& console, int port, const Bytes& reply) {
    if (!reply_usable(console, reply, portDebugFields, port)) return;
    show_port_debug(console, static_cast<std::size_t>(port), port_debug_from_reply(reply));
}

}  // namespace talvern

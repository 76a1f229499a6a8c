/*
 * Acts on a good answer by its request code and drives the sweeps over the ports. A System Read
 * answer starts a port-read sweep at port 0. Each Port Read answer shows its port and asks for the
 * next one; after the last port it adds a history sample and starts the port-debug sweep. Port
 * Write answers step through the write sweep, which ends with a System Read. In single-shot mode a
 * read's answer is shown but starts or continues no sweep.
 */
#include "core/serial/replies.h"

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/platform/event_loop.h"
#include "core/serial/reply_readings.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

// A read's reply too short for its decoder is logged and dropped.
bool long_enough(Console& console, const Bytes& reply, int needed) {
    if (reply.size() >= static_cast<std::size_t>(needed)) return true;
    log_message(console, "Short reply dropped");
    return false;
}

// A stray reply after the sweep's end asks for nothing more.
void port_written(SerialLinkWriter link) {
    switch (link.advance_port_write()) {
        case SweepStep::stray: break;
        case SweepStep::last_port_done: link.ask(Request::system_read); break;
        case SweepStep::next_port:
            link.ask(Request::port_write);
            // While ports are still being written, pending reads are dropped so that no poll is
            // interleaved with the write sweep.
            link.drop(Request::system_read);
            link.drop(Request::port_read);
            link.drop(Request::port_debug_read);
            break;
    }
}

void system_read(Console& console, const Bytes& reply) {
    const SerialLink& link = console.state.serial_link;
    SerialLinkWriter writer(console.state.serial_link);
    if (!long_enough(console, reply, readReplyLength)) return;
    show_system_read(console, reply);
    if (link.single_shot()) return;
    // The port sweep restarts at port 0 each time the system status is read.
    writer.set_port_read_index(0);
    writer.ask(Request::port_read);
}

void port_read(Console& console, const Bytes& reply) {
    const SerialLink& link = console.state.serial_link;
    SerialLinkWriter writer(console.state.serial_link);
    if (!long_enough(console, reply, readReplyLength)) return;
    show_port_read(console, link.port_read_index(), reply);
    if (link.single_shot()) return;
    switch (writer.advance_port_read()) {
        case SweepStep::stray: break;
        case SweepStep::last_port_done:
            // Every port's status is read: the sweep's readings are complete.
            console.history.add(console.loop.wall_time());
            console.state.settings_reload_pending = false;
            writer.set_port_read_index(0);
            writer.ask(Request::port_debug_read);
            break;
        case SweepStep::next_port: writer.ask(Request::port_read); break;
    }
}

void port_debug_read(Console& console, const Bytes& reply) {
    const SerialLink& link = console.state.serial_link;
    SerialLinkWriter writer(console.state.serial_link);
    if (!long_enough(console, reply, debugReplyLength)) return;
    show_port_debug_read(console, link.port_read_index(), reply);
    // The debug sweep ends at the last port without asking for anything further.
    if (!link.single_shot() && writer.advance_port_read() == SweepStep::next_port) writer.ask(Request::port_debug_read);
}

}  // namespace

void take_answer(Console& console, const Bytes& reply) {
    // The first byte is the code of the request being answered.
    switch (reply[0]) {
        case codeReset: await_restart(console); break;
        case codePortWrite: port_written(SerialLinkWriter(console.state.serial_link)); break;
        case codeSystemRead: system_read(console, reply); break;
        case codePortRead: port_read(console, reply); break;
        case codePortDebugRead: port_debug_read(console, reply); break;
        default: break;  // System Write, Flash Write and the matrices ask for nothing more
    }
}

}  // namespace talvern

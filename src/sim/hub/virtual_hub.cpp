/*
 * Binds a HubModel and its responder to one numbered port of a virtual serial port for the hub's
 * lifetime, on the loop's virtual clock and device queue.
 */
#include "sim/hub/virtual_hub.h"

namespace talvern::sim {

VirtualHub::VirtualHub(VirtualEventLoop& loop, VirtualSerialPort& serial, int port_number, const HubIdentity& identity,
                       const ResponderOptions& options)
    : loop_(loop), serial_(serial), port_number_(port_number), model_(identity), responder_(model_, *this, options) {
    model_.advance_to(loop_.now());
    serial_.attach(port_number_, this);
}

VirtualHub::~VirtualHub() { serial_.attach(port_number_, nullptr); }

void VirtualHub::write(const Bytes& bytes) {
    if (serial_.port_open() && serial_.comm_port() == port_number_) serial_.send_to_console(bytes);
}

}  // namespace talvern::sim

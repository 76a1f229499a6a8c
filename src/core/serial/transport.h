#pragma once

namespace talvern {

class Console;

// Clears the link state, opens the port and queues a System Read that also
// reloads the hub's settings.
void open_link(Console& console);
void open_serial_port(Console& console);
// Writes tx_frame, expecting a reply of `reply_length` bytes.
void serial_write(Console& console, int reply_length);
// The port's data-received event.
void on_receive(Console& console);
void serial_receive(Console& console);
void dispatch_reply(Console& console);

}  // namespace talvern

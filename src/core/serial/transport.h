#pragma once

#include <string>

#include "core/protocol/bytes.h"

namespace talvern {

class Console;

// Clears the link state, opens the port and queues a System Read that also
// reloads the hub's settings.
void open_link(Console& console);
void open_serial_port(Console& console);
// Keeps why serial port `number` would not open, and returns the text that says so.
std::string serial_open_failed(Console& console, int number, const std::string& reason);
// Writes a request, expecting a reply of `reply_length` bytes.
void serial_write(Console& console, const Bytes& frame, int reply_length);
// The next reply to wait for is `reply_length` bytes long.
void await_reply(Console& console, int reply_length);
// The awaited reply is late: the port wakes at the telemetry's length too.
void on_reply_overdue(Console& console);
// The next reply is the application's answer to the SW Download request.
void await_download_report(Console& console);
// Drops what waits in the receive buffer and what was read but not handled.
bool discard_received(Console& console);
// Everything read but not yet handled, taken as one chunk into rx_frame and
// logged; false when nothing is held.
bool take_held_chunk(Console& console);
// The port's data-received event.
void on_receive(Console& console);
void serial_receive(Console& console);
void dispatch_reply(Console& console);

}  // namespace talvern

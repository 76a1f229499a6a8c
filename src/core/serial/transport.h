#pragma once

#include <optional>
#include <string>

#include "core/protocol/bytes.h"
#include "core/protocol/frame_assembler.h"
#include "core/state/serial_link.h"

namespace talvern {

class Console;

// The serial port: opening it, writing requests, reading what it brought and
// cutting that into frames, each logged as it is taken.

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

// Reads what the port brought; false when nothing came.
bool read_received(Console& console);
// The next whole frame of what was read, logged; nothing until one is whole.
std::optional<FrameAssembler::Frame> next_frame(Console& console);
// The port wakes the console once the next frame can be whole.
void wake_for_next_frame(Console& console);
// Everything read but not yet handled, taken as one chunk and logged;
// nothing when nothing is held.
std::optional<Bytes> take_held_chunk(Console& console);

// What an exchange came to by the reply that ended it: a bad checksum
// (logged), an answer to one of our requests, or an unexpected code.
Exchange check_reply(Console& console, const Bytes& reply);
// The hub restarts after answering a Reset: waits out its pause and reads
// the telemetry it may have sent meanwhile.
void await_restart(Console& console);

}  // namespace talvern

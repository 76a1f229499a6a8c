#pragma once

#include <string>

#include "core/state/link_state.h"

namespace talvern {

class Console;

// The bootloader dialogue. Each send arms download_timer with the time-out
// of the state it enters; a reply that matches moves on, anything else ends
// the download with a message naming the state.

// Starts from the running application with the SW Download request.
void start_download(Console& console);
// Sends the SW Download request; false (and the download ended) when the link is busy.
bool send_sw_download(Console& console);
// Starts from the bootloader with "ENTR".
void send_entr(Console& console);
void send_erase(Console& console);
void send_program(Console& console);
void send_reset_command(Console& console);

// Puts the reply the current state waits for into the session.
void expect_reply(Console& console);
// Same length and the same bytes from position 1 on; byte 0 is not compared.
bool reply_matches(const Bytes& chunk, const Bytes& expected);
// The chunk's bytes from position 1 on, as characters.
std::string received_text(const Bytes& chunk);

// A chunk received while the download session is active (not the telemetry).
void download_reply(Console& console, const Bytes& chunk);
// The tick of download_timer.
void on_download_timeout(Console& console);
// The hub's system status telemetry, in and outside a download.
void handle_status_telemetry(Console& console, const Bytes& chunk);

}  // namespace talvern

/*
 * Writes each serial frame to the serial category of the platform's diagnostic log, with the same
 * labels as the on-screen log; each line is handed to log_to as a lambda.
 */
#include "core/console/frame_trace.h"

#include "core/console/console.h"
#include "core/console/event_log.h"

namespace talvern {

void trace_tx(Console& console, const Bytes& frame) {
    log_to(console.platform.log, LogCategory::serial,
           [&] { return "TX " + tx_label(console.state, frame) + hex_bytes(frame); });
}

void trace_rx(Console& console, const Bytes& frame) {
    log_to(console.platform.log, LogCategory::serial,
           [&] { return "RX " + rx_label(console.state, frame) + hex_bytes(frame); });
}

}  // namespace talvern

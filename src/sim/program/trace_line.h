#pragma once

#include <string>

#include "sim/serial/hub_responder.h"

namespace talvern::sim {

// One line of the trace file: seconds since start, direction (RX from the
// console, TX to it, -- a note), what it is, and the bytes in hex.
//   "    1.234567 RX System Read: 04 00 04"
std::string trace_line(const TraceEntry& entry);

}  // namespace talvern::sim

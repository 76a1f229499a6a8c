#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/serial/hub_responder.h"

namespace talvern::sim {

// One line of the trace file: seconds since start, direction (RX from the
// console, TX to it, -- a note), what it is, and the bytes in hex.
//   "    1.234567 RX System Read: 04 00 04"
std::string trace_line(const TraceEntry& entry);

// Reads back what trace_line wrote; nothing for a line of another shape.
std::optional<TraceEntry> parse_trace_line(const std::string& line);
// Every line of a trace file that parses.
std::vector<TraceEntry> read_trace(const std::filesystem::path& path);

}  // namespace talvern::sim

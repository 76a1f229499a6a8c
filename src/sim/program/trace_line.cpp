/*
 * Formats a TraceEntry as one text line and reads such lines back, so a trace written by the
 * program can be loaded again with read_trace. parse_trace_line splits the rest of the line at its
 * first colon, so a what that contains a colon does not come back unchanged.
 */
#include "sim/program/trace_line.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace talvern::sim {

std::string trace_line(const TraceEntry& entry) {
    char stamp[32];
    // Converts microseconds to seconds, right-aligned in twelve places: 1234567 gives "
    // 1.234567 ".
    std::snprintf(stamp, sizeof stamp, "%12.6f ", static_cast<double>(entry.time) / 1e6);
    std::string line = stamp;
    line += entry.kind == TraceEntry::Kind::received ? "RX " : entry.kind == TraceEntry::Kind::sent ? "TX " : "-- ";
    line += entry.what;
    if (!entry.bytes.empty()) {
        line += ':';
        for (const std::uint8_t byte : entry.bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", byte);
            line += hex;
        }
    }
    return line;
}

std::optional<TraceEntry> parse_trace_line(const std::string& line) {
    std::istringstream fields(line);
    double seconds = 0;
    std::string direction;
    if (!(fields >> seconds >> direction)) return std::nullopt;
    // llround rounds to the nearest microsecond rather than truncating, so 1.234567 comes back as
    // 1234567 even when the double lands just below it.
    TraceEntry entry{static_cast<HubIo::Micros>(std::llround(seconds * 1e6)), TraceEntry::Kind::note, "", {}};
    if (direction == "RX")
        entry.kind = TraceEntry::Kind::received;
    else if (direction == "TX")
        entry.kind = TraceEntry::Kind::sent;
    else if (direction != "--")
        return std::nullopt;
    std::string rest;
    std::getline(fields >> std::ws, rest);
    const auto colon = rest.find(':');
    entry.what = rest.substr(0, colon);
    if (colon == std::string::npos) return entry;
    std::istringstream hex(rest.substr(colon + 1));
    // Reads hex tokens until the first one that is not hex; each value is cut to its low eight
    // bits.
    for (unsigned byte = 0; hex >> std::hex >> byte;) entry.bytes.push_back(static_cast<std::uint8_t>(byte));
    return entry;
}

std::vector<TraceEntry> read_trace(const std::filesystem::path& path) {
    std::vector<TraceEntry> entries;
    std::ifstream in(path);
    // Lines of another shape are skipped, and a file that cannot be opened yields an empty list.
    for (std::string line; std::getline(in, line);)
        if (auto entry = parse_trace_line(line)) entries.push_back(std::move(*entry));
    return entries;
}

}  // namespace talvern::sim

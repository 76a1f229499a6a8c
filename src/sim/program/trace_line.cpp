#include "sim/program/trace_line.h"

#include <cstdio>

namespace talvern::sim {

std::string trace_line(const TraceEntry& entry) {
    char stamp[32];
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

}  // namespace talvern::sim

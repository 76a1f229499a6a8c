#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/history/power_history.h"

namespace talvern {

// A point of a plotted line: seconds since 1970-01-01 UTC, and a value.
struct PlotPoint {
    double time = 0;
    double value = 0;
    bool operator==(const PlotPoint&) const = default;
};

// A change of a port's state, marked where its line is at that sample.
struct StatusMark {
    int port = 0;  // index 0 to 23
    PortState state = PortState::unknown;
    PlotPoint at;
    bool operator==(const StatusMark&) const = default;
};

// The lines of a stretch of the history, in watts: the unit's total and
// limit, and the power of the ports picked (the others stay empty); and the
// marks where a picked port's state changed.
struct PlotLines {
    std::vector<PlotPoint> total;
    std::vector<PlotPoint> limit;
    std::array<std::vector<PlotPoint>, portCount> ports;
    std::vector<StatusMark> marks;
};

// The samples from index `first` up to `last` (excluded); bit p of `picked`
// picks port p. The samples are cut into runs of `run_seconds` counted from
// 1970, so a run holds the same samples however a stretch is cut. A run of
// one or two samples gives them as they are; a longer one gives the lowest
// and the highest point of each line in time order (its first and last when
// the line is flat there), so peaks and dips stay visible however much is
// shown. One pass over the samples serves every line.
PlotLines plot_lines(const PowerHistory& history, std::size_t first, std::size_t last, double run_seconds,
                     std::uint32_t picked);

// The run length, a power of two seconds, that cuts `seconds` into at most
// `runs` runs.
double run_seconds_for(double seconds, std::size_t runs);

// Two samples further apart than this have no readings between them: the
// link was lost, or a download or an auto-refresh switched off held the
// polls. It is five serial polls, and several times an SNMP pass.
constexpr double gapSeconds = 10;

// A stretch without readings, from the time of the sample before it to the
// time of the sample after it.
struct PlotGap {
    double from = 0;
    double to = 0;
    bool operator==(const PlotGap&) const = default;
};

// The gaps between samples `first` to `last` (excluded) that a plot cut into
// runs of `run_seconds` shows: those longer than gapSeconds and than a run.
// So a gap always lies between two runs, and one too short to see at the
// scale shown is not drawn.
std::vector<PlotGap> plot_gaps(const PowerHistory& history, std::size_t first, std::size_t last, double run_seconds);

}  // namespace talvern

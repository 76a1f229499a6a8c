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
};

// The lines of a span of the history, in watts: the unit's total and limit,
// and the power of the ports picked (the others stay empty); and the marks
// where a picked port's state changed.
struct PlotLines {
    std::vector<PlotPoint> total;
    std::vector<PlotPoint> limit;
    std::array<std::vector<PlotPoint>, portCount> ports;
    std::vector<StatusMark> marks;
};

// The samples from index `first` up to `last` (excluded); bit p of `picked`
// picks port p. A line gets every sample when they fit in 2 × `buckets`
// points; otherwise the samples are cut into `buckets` runs and a line gets
// the lowest and the highest point of each run, in time order, so peaks and
// dips stay visible. One pass over the samples serves every line.
PlotLines plot_lines(const PowerHistory& history, std::size_t first, std::size_t last, std::size_t buckets,
                     std::uint32_t picked);

}  // namespace talvern

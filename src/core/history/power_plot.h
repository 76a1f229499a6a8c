#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/history/power_history.h"

namespace talvern {

// A point of a plotted line: seconds since 1970-01-01 UTC, and a value.
struct PlotPoint {
    double time = 0;
    double value = 0;
    bool operator==(const PlotPoint&) const = default;
};

// What a port's status lamp says, as the marks on its line show it.
enum class PortState { unknown, detecting, connected, disabled, error };
PortState port_state(std::uint8_t mode);

// A change of a port's state, marked where its line is at that sample.
struct StatusMark {
    int port = 0;  // index 0 to 23
    PortState state = PortState::unknown;
    PlotPoint at;
};

// The lines plotted: the unit's total power and limit in watts, and the
// power of one port in watts.
double total_watts(const PowerSample& sample);
double limit_watts(const PowerSample& sample);
double port_watts(const PowerSample& sample, int port);

using SampleValue = std::function<double(const PowerSample&)>;

// The samples of `history` from index `first` up to `last` (excluded) as a
// line of at most about 2 × `buckets` points: every sample when they fit,
// otherwise the lowest and the highest of each run of samples, in time
// order, so peaks and dips stay visible.
std::vector<PlotPoint> plot_line(const PowerHistory& history, std::size_t first, std::size_t last, std::size_t buckets,
                                 const SampleValue& value);

// The samples in [first, last) where the port's state differs from the
// sample before it.
std::vector<StatusMark> status_marks(const PowerHistory& history, std::size_t first, std::size_t last, int port);

}  // namespace talvern

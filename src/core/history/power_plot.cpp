#include "core/history/power_plot.h"

#include <utility>

namespace talvern {

PortState port_state(std::uint8_t mode) {
    switch (mode) {
        case 0: return PortState::disabled;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: return PortState::detecting;
        case 8: return PortState::connected;
        case 9: return PortState::unknown;
        default: return PortState::error;
    }
}

double total_watts(const PowerSample& sample) { return sample.reading.total_dw / 10.0; }
double limit_watts(const PowerSample& sample) { return sample.reading.limit_w; }
double port_watts(const PowerSample& sample, int port) {
    return sample.reading.ports[static_cast<std::size_t>(port)].power_mw / 1000.0;
}

std::vector<PlotPoint> plot_line(const PowerHistory& history, std::size_t first, std::size_t last, std::size_t buckets,
                                 const SampleValue& value) {
    std::vector<PlotPoint> points;
    if (last <= first || buckets == 0) return points;
    const std::size_t count = last - first;
    auto point = [&](std::size_t i) {
        const PowerSample& sample = history.at(i);
        return PlotPoint{sample.time.epoch_seconds, value(sample)};
    };
    if (count <= 2 * buckets) {
        points.reserve(count);
        for (std::size_t i = first; i < last; ++i) points.push_back(point(i));
        return points;
    }
    points.reserve(2 * buckets);
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t from = first + count * b / buckets;
        const std::size_t to = first + count * (b + 1) / buckets;
        PlotPoint low = point(from);
        PlotPoint high = low;
        for (std::size_t i = from + 1; i < to; ++i) {
            const PlotPoint p = point(i);
            if (p.value < low.value) low = p;
            if (p.value > high.value) high = p;
        }
        if (high.time < low.time) std::swap(low, high);
        points.push_back(low);
        if (high.time != low.time) points.push_back(high);
    }
    return points;
}

std::vector<StatusMark> status_marks(const PowerHistory& history, std::size_t first, std::size_t last, int port) {
    std::vector<StatusMark> marks;
    const auto p = static_cast<std::size_t>(port);
    PortState before = first > 0 ? port_state(history.at(first - 1).reading.ports[p].mode) : PortState::unknown;
    for (std::size_t i = first; i < last; ++i) {
        const PowerSample& sample = history.at(i);
        const PortState state = port_state(sample.reading.ports[p].mode);
        if (state != before && state != PortState::unknown) {
            marks.push_back({port, state, {sample.time.epoch_seconds, port_watts(sample, port)}});
        }
        before = state;
    }
    return marks;
}

}  // namespace talvern

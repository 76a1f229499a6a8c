#include "core/history/power_plot.h"

#include <utility>

namespace talvern {

namespace {

constexpr std::size_t lineCount = 2 + portCount;  // total, limit, ports

// The value of line l of a sample, in watts.
double line_value(const PowerSample& sample, std::size_t l) {
    switch (l) {
        case 0: return sample.reading.total_dw / 10.0;
        case 1: return sample.reading.limit_w;
        default: return sample.reading.ports[l - 2].power_mw / 1000.0;
    }
}

std::vector<PlotPoint>& line_of(PlotLines& lines, std::size_t l) {
    if (l == 0) return lines.total;
    if (l == 1) return lines.limit;
    return lines.ports[l - 2];
}

}  // namespace

PlotLines plot_lines(const PowerHistory& history, std::size_t first, std::size_t last, std::size_t buckets,
                     std::uint32_t picked) {
    PlotLines lines;
    if (last <= first || buckets == 0) return lines;
    std::vector<std::size_t> shown{0, 1};
    for (std::size_t p = 0; p < portCount; ++p)
        if (picked & (1U << p)) shown.push_back(p + 2);

    for (std::size_t i = first; i < last; ++i) {
        const PowerSample& sample = history.at(i);
        const std::uint32_t changes = sample.state_changes & picked;
        for (std::size_t p = 0; changes >> p != 0; ++p) {
            if (changes & (1U << p)) {
                const PortState state = port_state(sample.reading.ports[p].mode);
                if (state != PortState::unknown) {
                    lines.marks.push_back(
                        {static_cast<int>(p), state, {sample.time.epoch_seconds, line_value(sample, p + 2)}});
                }
            }
        }
    }

    const std::size_t count = last - first;
    if (count <= 2 * buckets) {
        for (std::size_t l : shown) line_of(lines, l).reserve(count);
        for (std::size_t i = first; i < last; ++i) {
            const PowerSample& sample = history.at(i);
            for (std::size_t l : shown) line_of(lines, l).push_back({sample.time.epoch_seconds, line_value(sample, l)});
        }
        return lines;
    }
    for (std::size_t l : shown) line_of(lines, l).reserve(2 * buckets);
    std::array<PlotPoint, lineCount> low{};
    std::array<PlotPoint, lineCount> high{};
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t from = first + count * b / buckets;
        const std::size_t to = first + count * (b + 1) / buckets;
        for (std::size_t i = from; i < to; ++i) {
            const PowerSample& sample = history.at(i);
            for (std::size_t l : shown) {
                const PlotPoint point{sample.time.epoch_seconds, line_value(sample, l)};
                if (i == from || point.value < low[l].value) low[l] = point;
                if (i == from || point.value > high[l].value) high[l] = point;
            }
        }
        for (std::size_t l : shown) {
            if (high[l].time < low[l].time) std::swap(low[l], high[l]);
            line_of(lines, l).push_back(low[l]);
            if (high[l].time != low[l].time) line_of(lines, l).push_back(high[l]);
        }
    }
    return lines;
}

}  // namespace talvern

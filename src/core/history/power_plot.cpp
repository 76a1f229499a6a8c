#include "core/history/power_plot.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace talvern {

namespace {

constexpr std::size_t lineCount = 2 + portCount;  // total, limit, ports

// The value of line l of a sample, in watts.
double line_value(const PowerSample& sample, std::size_t l) {
    // The total is stored in tenths of a watt and port power in milliwatts, so total_dw 1234 gives
    // 123.4 W and power_mw 15400 gives 15.4 W.
    switch (l) {
        case 0: return sample.reading.total_dw / 10.0;
        case 1: return sample.reading.limit_w;
        default: return sample.reading.ports[l - 2].power_mw / 1000.0;
    }
}

// Uses the same numbering as line_value, so runs[l] and line l stay paired.
std::vector<PlotPoint>& line_of(PlotLines& lines, std::size_t l) {
    if (l == 0) return lines.total;
    if (l == 1) return lines.limit;
    return lines.ports[l - 2];
}

// What a run has seen of one line so far.
struct Run {
    // first and second serve short runs, and last is the newest point; low and high keep the
    // earliest extreme on ties, since only strict comparisons replace them.
    PlotPoint first, second, low, high, last;
};

void add_marks(PlotLines& lines, const PowerSample& sample, std::uint32_t picked) {
    // Only picked ports get marks, and the loop stops once no higher change bit is left.
    const std::uint32_t changes = sample.state_changes & picked;
    for (std::size_t p = 0; changes >> p != 0; ++p) {
        if ((changes & (1U << p)) == 0) continue;
        const PortState state = port_state(sample.reading.ports[p].mode);
        // A change back to unknown (mode 9) is flagged but draws no mark.
        if (state != PortState::unknown) {
            lines.marks.push_back({static_cast<int>(p), state, {sample.time.epoch_seconds, line_value(sample, p + 2)}});
        }
    }
}

bool by_time(const PlotPoint& a, const PlotPoint& b) { return a.time < b.time; }

// Ends a run of `samples` samples on the line.
void close_run(std::vector<PlotPoint>& line, const Run& run, std::size_t samples) {
    // A run of one or two samples keeps its points as they came, and a flat run keeps its first
    // and last. Otherwise low and high are pushed in time order: a high at t=3 and a low at t=5
    // push the high first.
    line.push_back(samples <= 2 || run.low.value == run.high.value ? run.first : std::min(run.low, run.high, by_time));
    if (samples == 1) return;
    if (samples == 2) {
        line.push_back(run.second);
    } else if (run.low.value == run.high.value) {
        line.push_back(run.last);
    } else {
        line.push_back(std::max(run.low, run.high, by_time));
    }
}

}  // namespace

PlotLines plot_lines(const PowerHistory& history, std::size_t first, std::size_t last, double run_seconds,
                     std::uint32_t picked) {
    PlotLines lines;
    // An empty range or a non-positive run length yields empty lines.
    if (last <= first || run_seconds <= 0) return lines;
    // Total and limit are always drawn; a port line is drawn only when its bit is set in picked.
    std::vector<std::size_t> shown{0, 1};
    for (std::size_t p = 0; p < portCount; ++p)
        if (picked & (1U << p)) shown.push_back(p + 2);
    // Reserves at most 512 points per line up front; a long span still grows as needed.
    for (std::size_t l : shown) line_of(lines, l).reserve(std::min<std::size_t>(last - first, 512));

    std::array<Run, lineCount> runs{};
    std::size_t in_run = 0;
    double run_index = 0;
    for (std::size_t i = first; i < last; ++i) {
        const PowerSample& sample = history.at(i);
        add_marks(lines, sample, picked);
        // The run index is the floor of wall time over run_seconds: with run_seconds 4, samples at
        // 8.0 and 11.9 share run 2 while 12.0 starts run 3.
        const double index = std::floor(sample.time.epoch_seconds / run_seconds);
        // A new run index closes the open run on every shown line before the sample is counted.
        if (in_run > 0 && index != run_index) {
            for (std::size_t l : shown) close_run(line_of(lines, l), runs[l], in_run);
            in_run = 0;
        }
        run_index = index;
        ++in_run;
        for (std::size_t l : shown) {
            const PlotPoint point{sample.time.epoch_seconds, line_value(sample, l)};
            Run& run = runs[l];
            // The first sample of a run seeds all five points.
            if (in_run == 1) {
                run = {point, point, point, point, point};
                continue;
            }
            if (in_run == 2) run.second = point;
            if (point.value < run.low.value) run.low = point;
            if (point.value > run.high.value) run.high = point;
            run.last = point;
        }
    }
    // The last run is still open after the loop; in_run is non-zero here because last > first.
    for (std::size_t l : shown) close_run(line_of(lines, l), runs[l], in_run);
    return lines;
}

std::vector<PlotGap> plot_gaps(const PowerHistory& history, std::size_t first, std::size_t last, double run_seconds) {
    std::vector<PlotGap> gaps;
    // A step longer than both gapSeconds and one run counts as a gap; shorter steps are drawn
    // joined.
    const double longest_joined = std::max(gapSeconds, run_seconds);
    for (std::size_t i = first + 1; i < last; ++i) {
        const double from = history.at(i - 1).time.epoch_seconds;
        const double to = history.at(i).time.epoch_seconds;
        if (to - from > longest_joined) gaps.push_back({from, to});
    }
    return gaps;
}

double run_seconds_for(double seconds, std::size_t runs) {
    double run = 1;
    while (seconds / run > static_cast<double>(runs)) run *= 2;
    return run;
}

}  // namespace talvern

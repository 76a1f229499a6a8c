#include "core/history/power_plot.h"

#include <gtest/gtest.h>

namespace talvern {
namespace {

// A history of port 1's power in milliwatts and its mode, one sample a second.
PowerHistory port_history(const std::vector<std::pair<int, int>>& power_and_mode) {
    PowerHistory history(100);
    double t = 1000;
    for (const auto& [power, mode] : power_and_mode) {
        history.current().ports[0].power_mw = static_cast<std::uint16_t>(power);
        history.current().ports[0].mode = static_cast<std::uint8_t>(mode);
        history.current().total_dw = static_cast<std::uint16_t>(power / 100);
        history.add({t++, 0});
    }
    return history;
}

constexpr std::uint32_t port1 = 1;

TEST(PowerPlot, EverySampleWhenTheyFit) {
    const PowerHistory history = port_history({{1000, 8}, {2000, 8}, {1500, 8}, {500, 8}});
    const PlotLines lines = plot_lines(history, 1, 4, 2, port1);
    EXPECT_EQ(lines.ports[0], (std::vector<PlotPoint>{{1001, 2.0}, {1002, 1.5}, {1003, 0.5}}));
    EXPECT_EQ(lines.total, (std::vector<PlotPoint>{{1001, 2.0}, {1002, 1.5}, {1003, 0.5}}));
    EXPECT_EQ(lines.limit.size(), 3U);
    EXPECT_TRUE(lines.ports[1].empty()) << "a port not picked has no line";
    EXPECT_TRUE(plot_lines(history, 2, 2, 2, port1).total.empty());
}

TEST(PowerPlot, LongRunsKeepTheirLowestAndHighestInTimeOrder) {
    // Runs of four seconds from 1000: a dip then a peak, a peak then a dip,
    // a flat run, and the run the history ends in, of one sample.
    const PowerHistory history = port_history({{5000, 8},
                                               {1000, 8},
                                               {6000, 8},
                                               {9000, 8},
                                               {7000, 8},
                                               {9500, 8},
                                               {3000, 8},
                                               {200, 8},
                                               {4000, 8},
                                               {4000, 8},
                                               {4000, 8},
                                               {4000, 8},
                                               {2500, 8}});
    EXPECT_EQ(plot_lines(history, 0, 13, 4, port1).ports[0],
              (std::vector<PlotPoint>{
                  {1001, 1.0}, {1003, 9.0}, {1005, 9.5}, {1007, 0.2}, {1008, 4.0}, {1011, 4.0}, {1012, 2.5}}));
    // Runs are counted from 1970, not from the first sample: cut at 1006, the
    // run 1004 to 1007 gives what is left of it, the next ones as before.
    EXPECT_EQ(plot_lines(history, 6, 13, 4, port1).ports[0],
              (std::vector<PlotPoint>{{1006, 3.0}, {1007, 0.2}, {1008, 4.0}, {1011, 4.0}, {1012, 2.5}}));
    // So a stretch cut at a run's start draws the same as the parts before and after it.
    PlotLines parts = plot_lines(history, 0, 8, 4, port1);
    const PlotLines rest = plot_lines(history, 8, 13, 4, port1);
    parts.ports[0].insert(parts.ports[0].end(), rest.ports[0].begin(), rest.ports[0].end());
    EXPECT_EQ(parts.ports[0], plot_lines(history, 0, 13, 4, port1).ports[0]);
}

TEST(PowerPlot, RunLengthIsAPowerOfTwoThatFitsTheRuns) {
    EXPECT_EQ(run_seconds_for(0, 150), 1.0);
    EXPECT_EQ(run_seconds_for(150, 150), 1.0);
    EXPECT_EQ(run_seconds_for(151, 150), 2.0);
    EXPECT_EQ(run_seconds_for(96'000, 150), 1024.0);
}

TEST(PowerPlot, MarksWhereThePortsStateChanges) {
    // Detecting (1 to 5), connected (8), off (0), error (6, 7, 10 up); mode 9 is no news.
    const PowerHistory history =
        port_history({{0, 1}, {0, 4}, {6000, 8}, {6000, 9}, {0, 0}, {0, 0}, {0, 12}, {6500, 8}});
    std::vector<std::pair<PortState, double>> seen;
    for (const StatusMark& mark : plot_lines(history, 0, 8, 100, port1).marks) {
        EXPECT_EQ(mark.port, 0);
        seen.emplace_back(mark.state, mark.at.time);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<PortState, double>>{{PortState::detecting, 1000},
                                                               {PortState::connected, 1002},
                                                               {PortState::disabled, 1004},
                                                               {PortState::error, 1006},
                                                               {PortState::connected, 1007}}));
    // A span starting mid-way marks what changed from the sample before it.
    EXPECT_EQ(plot_lines(history, 5, 8, 100, port1).marks.size(), 2U);
    EXPECT_EQ(plot_lines(history, 4, 8, 100, port1).marks.front().at, (PlotPoint{1004, 0.0}));
    EXPECT_TRUE(plot_lines(history, 0, 8, 100, 2).marks.empty()) << "only picked ports are marked";
}

}  // namespace
}  // namespace talvern

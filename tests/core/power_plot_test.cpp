#include "core/history/power_plot.h"

#include <gtest/gtest.h>

#include <functional>

#include "linked_console.h"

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

// Samples further apart than gapSeconds, and than a run of the scale shown,
// have a gap between them.
TEST(PowerPlot, GapsAreLongerThanTenSecondsAndThanARun) {
    PowerHistory history(100);
    for (const double t : {1000.0, 1002.0, 1004.0, 1014.0, 1024.5, 1026.0, 1046.0}) history.add({t, 0});
    struct Case {
        std::size_t first, last;
        double run_seconds;
        std::vector<PlotGap> gaps;
    };
    for (const Case& c : std::vector<Case>{
             {0, 7, 1, {{1014, 1024.5}, {1026, 1046}}},  // ten seconds apart is no gap
             {0, 7, 8, {{1014, 1024.5}, {1026, 1046}}},
             {0, 7, 16, {{1026, 1046}}},  // shorter than a run
             {0, 7, 32, {}},
             {4, 7, 1, {{1026, 1046}}},  // the stretch from sample 4 on
             {3, 5, 1, {{1014, 1024.5}}},
             {5, 5, 1, {}},
         }) {
        EXPECT_EQ(plot_gaps(history, c.first, c.last, c.run_seconds), c.gaps)
            << c.first << " to " << c.last << " in runs of " << c.run_seconds;
    }
}

// A hub that falls silent for 20 s after every 245 replies, five sweeps:
// each silence is a gap from the last sweep before it to the first after it.
TEST(PowerPlot, ASilentHubLeavesAGapAtEachSilence) {
    sim::ResponderOptions options;
    options.faults.silent_after = 49 * 5;
    options.faults.silent_for = 20 * testing::second;
    testing::LinkedConsole linked(options);
    // Each "Unit Disconnected" is answered with "Continue".
    std::function<void()> carry_on = [&] {
        linked.rig.host.on_modal("DisConnectDialog", carry_on);
        linked.console.disconnect.Command1.click();
    };
    linked.rig.host.on_modal("DisConnectDialog", carry_on);
    linked.link();
    linked.rig.loop.run_for(90 * testing::second);
    const PowerHistory& history = linked.console.history;
    ASSERT_EQ(history.size(), 17U);
    const std::vector<PlotGap> gaps = plot_gaps(history, 0, history.size(), 1);
    ASSERT_EQ(gaps.size(), 3U);
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        EXPECT_EQ(gaps[g].from, history.at(4 + 5 * g).time.epoch_seconds) << g;
        EXPECT_EQ(gaps[g].to, history.at(5 + 5 * g).time.epoch_seconds) << g;
        EXPECT_GT(gaps[g].to - gaps[g].from, 20.0) << g;
        EXPECT_LT(gaps[g].to - gaps[g].from, 25.0) << g;
    }
    EXPECT_TRUE(plot_gaps(history, 0, history.size(), 32).empty()) << "shorter than a run of 32 s";
}

}  // namespace
}  // namespace talvern

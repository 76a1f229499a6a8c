/*
 * Runs the console against krv-hubsim over a pseudo-terminal link. The fixture starts the
 * simulator with two devices and a trace file, and requests() reads back what it received, with
 * times. One test drives the console in process through two sweeps and compares the main form with
 * the simulator's own HubModel. Another checks that a factory restore is followed by a System Read
 * that reloads the settings. A third runs talvern-gui as a child process and checks sweep timing
 * and the CSV it records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/app/startup.h"
#include "core/link/link_shortcut.h"
#include "integration/real_time_console.h"
#include "sim/device/hub_model.h"
#include "sim/program/trace_line.h"
#include "support/bin_dir.h"
#include "support/child_process.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using testing::bin_dir;
using testing::ChildProcess;

// krv-hubsim with two devices on a pseudo-terminal, and a program folder
// whose IPset.INI maps COM1 to it.
class SerialLinkTest : public ::testing::Test {
protected:
    ~SerialLinkTest() override {
        // The simulator is stopped before the folder holding its trace file is removed.
        hub.reset();
        std::filesystem::remove_all(folder);
    }
    void start_hub(std::vector<std::string> extra = {}) {
        // The device list matches the HubModel built in ConsoleSweepsTheSimulatorTwice: indices 0
        // and 5 with classes 3 and 1, drawing 6500 and 3100 mW.
        std::vector<std::string> args{"--serial",          link.string(), "--devices",
                                      "1:3:6500,6:1:3100", "--trace",     trace.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        hub = std::make_unique<ChildProcess>(bin_dir() / "krv-hubsim", args);
        ASSERT_TRUE(testing::wait_for_path(link)) << "krv-hubsim did not publish " << link;
    }
    // The requests the simulator received, with their times in seconds.
    std::vector<std::pair<double, Bytes>> requests() const {
        std::vector<std::pair<double, Bytes>> out;
        // Only received entries that carry bytes are kept. Each time is divided by 1e6, so 2500000
        // becomes 2.5 seconds.
        for (const sim::TraceEntry& entry : sim::read_trace(trace))
            if (entry.kind == sim::TraceEntry::Kind::received && !entry.bytes.empty())
                out.emplace_back(static_cast<double>(entry.time) / 1e6, entry.bytes);
        return out;
    }

    std::filesystem::path link =
        std::filesystem::temp_directory_path() / ("talvern-hubline-" + std::to_string(::getpid()));
    std::filesystem::path folder = testing::program_folder_for("serial-link", link.string());
    std::filesystem::path trace = folder / "trace.txt";
    std::unique_ptr<ChildProcess> hub;
};

// The requests of one read sweep.
std::vector<Bytes> sweep_requests() {
    // A sweep is 49 requests: the System Read first, then 24 requests for each of codes 0x05 and
    // 0x08. Each request's last byte is code plus p, so code 0x08 for p = 3 gives {0x08, 0x03,
    // 0x00, 0x0B}.
    std::vector<Bytes> out{{0x04, 0x00, 0x04}};
    for (const std::uint8_t code : {0x05, 0x08})
        for (std::uint8_t p = 0; p < 24; ++p) out.push_back({code, p, 0x00, static_cast<std::uint8_t>(code + p)});
    return out;
}

// A line counts once if the text appears anywhere in it, so a tag such as " RX: (System Read) "
// counts one per logged reply.
int count_lines(const Console& console, const std::string& text) {
    const auto& lines = console.main.DebugLog.items();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

TEST_F(SerialLinkTest, ConsoleSweepsTheSimulatorTwice) {
    start_hub({"--no-pacing"});
    testing::RealTimeConsole rt(folder);
    testing::WiredConsole console(rt.platform());
    link_when_dialog_first_shown(console, 1);
    load_main_window(console);
    ASSERT_TRUE(rt.host.messages.empty()) << rt.host.messages.front();
    // Two sweeps end with the 48th Port Debug Read reply.
    ASSERT_TRUE(testing::pump_until([&] { return count_lines(console, " RX: (Port Debug Read) ") >= 48; }, 8000));
    // Each of the two sweeps starts with exactly one System Read.
    EXPECT_EQ(count_lines(console, " RX: (System Read) "), 2);
    EXPECT_EQ(count_lines(console, "Checksum Error"), 0);
    EXPECT_FALSE(console.state.serial_link.busy());

    // The simulator's own model with the same devices, settled.
    sim::HubModel model;
    model.attach_device(0, {.pd_class = 3, .draw_mw = 6500});
    model.attach_device(5, {.pd_class = 1, .draw_mw = 3100});
    model.advance(10'000'000);
    const MainForm& form = console.main;
    EXPECT_EQ(form.SOFTWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.HARDWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.BOX_PWR.caption(), "9.6");
    EXPECT_EQ(form.System_Name.text(), model.system_name());
    EXPECT_EQ(form.POWER_LIMIT_WITH_BOTH_SUPPLIES.text(), std::to_string(model.system().limit_both_supplies));
    for (int port : {0, 5}) {
        const auto p = static_cast<std::size_t>(port);
        SCOPED_TRACE(port);
        EXPECT_EQ(form.PORT_POWER[p].caption(), std::to_string(model.port_power_mw(port)));
        EXPECT_EQ(form.PORT_CURRENT[p].caption(), std::to_string(model.port_current_ma(port)));
        EXPECT_EQ(form.PORT_VOLTAGE[p].caption(), "48");
        EXPECT_EQ(form.PORT_STATUS[p].caption(), "Sample(I)");
        EXPECT_EQ(form.Shape1[p].colour(), colourGreen);
        // The form is expected to show twice the model's resistance_2ohm reading.
        EXPECT_EQ(form.PORT_DISC_R[p].caption(), std::to_string(model.reading(port).resistance_2ohm * 2));
    }
    EXPECT_EQ(form.PORT_CLASS_2[0].caption(), "3: 15.4W");
    EXPECT_EQ(form.PORT_CLASS_2[5].caption(), "1: 4W");
    EXPECT_EQ(form.PORT_POWER[1].caption(), "0");
    // Every port's checkbox is expected to be checked, including ports without a device.
    for (std::size_t p = 0; p < portCount; ++p) EXPECT_TRUE(form.PORT_SYS_MGMNT_2[p].checked()) << p;

    // The expected traffic is the {0x00, 0x00, 0x00} request followed by two copies of the sweep,
    // 99 requests in all, in that exact order.
    std::vector<Bytes> expected{{0x00, 0x00, 0x00}};
    for (int sweep = 0; sweep < 2; ++sweep) {
        const auto one = sweep_requests();
        expected.insert(expected.end(), one.begin(), one.end());
    }
    std::vector<Bytes> seen;
    for (const auto& [time, bytes] : requests()) seen.push_back(bytes);
    EXPECT_EQ(seen, expected);
}

TEST_F(SerialLinkTest, FactoryRestoreReopensTheRealPortAndReloadsTheSettings) {
    start_hub({"--no-pacing", "--restart-time", "1"});
    testing::RealTimeConsole rt(folder);
    testing::WiredConsole console(rt.platform());
    link_when_dialog_first_shown(console, 1);
    load_main_window(console);
    ASSERT_TRUE(testing::pump_until([&] { return count_lines(console, " RX: (Port Debug Read) ") >= 24; }, 8000));
    // Unchecking here means only a reload from the hub can make the box checked again.
    console.main.PORT_SYS_MGMNT_2[3].set_value(vbUnchecked);  // a change only the window holds

    console.main.Restore_Default_Button.click();  // ten seconds, the loop running
    EXPECT_TRUE(rt.host.messages.empty()) << rt.host.messages.front();
    ASSERT_TRUE(testing::pump_until([&] { return !console.state.settings_reload_pending; }, 4000));
    EXPECT_TRUE(console.main.PORT_SYS_MGMNT_2[3].checked());  // the hub's value again
    EXPECT_NE(console.main.SYSTEM_STATUS.caption(), "Reset GUI");
    const auto seen = requests();
    // This finds the first request with these bytes, which is the restore that the button sent.
    const auto restore = std::find_if(seen.begin(), seen.end(), [](const auto& r) {
        return r.second == Bytes{0x09, 0x54, 0x00, 0x5D};
    });
    ASSERT_NE(restore, seen.end());
    // After the hub's restart the reopened port carries a System Read that reloads the settings.
    EXPECT_TRUE(std::any_of(restore, seen.end(), [&](const auto& r) {
        // A System Read must come more than ten seconds after the restore. With the restore at 3.0
        // s, one at 13.5 s counts and one at 12.0 s does not.
        return r.first > restore->first + 10.0 && r.second == Bytes{0x04, 0x00, 0x04};
    }));
}

TEST_F(SerialLinkTest, TalvernGuiLinksAtStartSweepsEveryTwoSecondsAndRecordsEachSweep) {
    const std::filesystem::path gui = bin_dir() / "talvern-gui";
    // The program folder is the executable's folder: give it a copy with our IPset.INI.
    std::filesystem::copy_file(gui, folder / "talvern-gui");
    start_hub({"--no-pacing"});
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    // owner_all sets mode 0700, the owner-only mode expected of an XDG_RUNTIME_DIR.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::filesystem::path csv = folder / "readings.csv";
    ChildProcess console(folder / "talvern-gui", {"--link", "COM1", "--record", csv.string()},
                         {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string()});

    // This comes to 148 requests.
    const std::size_t wanted = 1 + 3 * 49;  // Identify and three sweeps
    // The trace is polled every 50 ms for up to nine seconds, stopping as soon as 148 requests are
    // seen.
    for (int waited = 0; waited < 9000 && requests().size() < wanted; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(console.running());
    const auto seen = requests();
    ASSERT_GE(seen.size(), wanted);
    EXPECT_EQ(seen[0].second, (Bytes{0x00, 0x00, 0x00}));
    const auto sweep = sweep_requests();
    std::vector<double> starts;
    for (std::size_t s = 0; s < 3; ++s) {
        for (std::size_t i = 0; i < sweep.size(); ++i)
            EXPECT_EQ(seen[1 + s * 49 + i].second, sweep[i]) << s << " " << i;
        starts.push_back(seen[1 + s * 49].first);
    }
    for (std::size_t s = 1; s < starts.size(); ++s) {
        // Consecutive sweeps must start between 1.9 and 2.3 seconds apart.
        EXPECT_GT(starts[s] - starts[s - 1], 1.9);
        EXPECT_LT(starts[s] - starts[s - 1], 2.3);
    }
    // A row per finished sweep, each flushed as it is written.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    std::ifstream in(csv);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // At least four lines are needed: the header and one row for each of three sweeps.
    ASSERT_GE(lines.size(), 4U);
    EXPECT_EQ(lines[0].rfind("Time (local ISO 8601),Link,Total Power (W),Port 1 Power (mW),", 0), 0U);
    // Every row after the header names the link COM1.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].find(",COM1,"), std::string::npos) << lines[i];
    // By the last sweep, port 1's device is powered.
    EXPECT_NE(lines.back().find(",COM1,9.6,6500,48,135,Sample(I),"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace talvern

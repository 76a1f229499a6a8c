/*
 * Checks the power history built by the SNMP polling cycle against an in-process agent, and the
 * CSV recording made from it. The fixture attaches two devices to the simulated hub and stores a
 * snapshot of the main window at every added sample. It then starts a CSV recording and only after
 * that enables the SNMP timer at 3000 ms, so the first pass is already captured and written. Each
 * test runs the event loop for simulated time, then compares the history, the snapshots, the file
 * and the host's messages.
 */
#include <gtest/gtest.h>

#include "core/recording/recording.h"
#include "history_checks.h"
#include "snmp_rig.h"

namespace talvern {
namespace {

using namespace testing;

// The SNMP cycle on its timer, as linking starts it, against the in-process agent.
class SnmpHistoryTest : public ::testing::Test, public SnmpRig {
protected:
    // Devices are attached before the timer is enabled, so the very first pass already sees port 1
    // at 6500 mW and port 6 at 3100 mW.
    SnmpHistoryTest() {
        hub.attach_device(0, {.pd_class = 3, .draw_mw = 6500});
        hub.attach_device(5, {.pd_class = 1, .draw_mw = 3100, .voltage_dv = 476});
        // The subscriber runs once per added sample, so shown holds one window snapshot per
        // history entry, paired by index in expect_recorded_as_shown.
        console.history.subscribe([this](const PowerSample&) { shown.push_back(window_texts(console.main)); });
        // start_recording returns a reason text when it refuses a file, as the serial tests show,
        // so this asserts the file was accepted.
        EXPECT_EQ(start_recording(console, csv.string()), "");
        form.SnmpTimer.set_interval(3000);
        form.SnmpTimer.set_enabled(true);
    }

    ScratchFolder scratch;
    // The CSV goes in the scratch folder when one was made, otherwise in the rig's folder.
    std::filesystem::path csv = (scratch.path.empty() ? rig.folder : scratch.path) / "readings.csv";
    const PowerHistory& history = console.history;
    std::vector<std::vector<std::string>> shown;  // the window at each sample
};

// An hour of port passes, one every 3 s.
TEST_F(SnmpHistoryTest, PortPassesAreKeptAndRecordedAsTheWindowShowedThem) {
    // Four quarter hours: port 1 raised to 9200 mW after the first, port 6 switched off for the
    // third and on again for the fourth, so 45 of 60 minutes show 9200 and 15 show port 6 off.
    rig.loop.run_for(15 * minute);
    hub.attach_device(0, {.pd_class = 3, .draw_mw = 9200});
    rig.loop.run_for(15 * minute);
    hub.set_port_enabled(5, false);
    rig.loop.run_for(15 * minute);
    hub.set_port_enabled(5, true);
    rig.loop.run_for(15 * minute);

    // A sample per port pass, the first after the system pass.
    ASSERT_GE(history.size(), 1000U);
    // The spacing of the first two samples must equal that of the last two within 0.01 s, so the
    // pass period stayed steady across the hour.
    EXPECT_NEAR(history.at(1).time.epoch_seconds - history.at(0).time.epoch_seconds,
                history.at(history.size() - 1).time.epoch_seconds - history.at(history.size() - 2).time.epoch_seconds,
                0.01);
    // The first sample lies more than 3590 s before the loop's wall time at the end of the hour,
    // so it came within the first 10 s.
    EXPECT_LT(history.at(0).time.epoch_seconds - rig.loop.wall_time().epoch_seconds, -3590);
    std::size_t port1_raised = 0, port6_off = 0;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const PowerReading& reading = history.at(i).reading;
        port1_raised += reading.ports[0].power_mw == 9200;
        port6_off += reading.ports[5].mode == 0 && reading.ports[5].power_mw == 0;
    }
    // The fractions follow the schedule above: 45/60 = 0.75 of samples show port 1 raised and
    // 15/60 = 0.25 show port 6 off, each within one percent.
    EXPECT_NEAR(static_cast<double>(port1_raised) / static_cast<double>(history.size()), 45.0 / 60.0, 0.01);
    EXPECT_NEAR(static_cast<double>(port6_off) / static_cast<double>(history.size()), 15.0 / 60.0, 0.01);
    // Once re-enabled, port 6 reports mode 8 again in the last sample.
    EXPECT_EQ(history.at(history.size() - 1).reading.ports[5].mode, 8);
    EXPECT_EQ(history.at(0).reading.limit_w, 370);
    expect_recorded_as_shown(history, shown, csv, agentAddress);
    EXPECT_TRUE(rig.host.messages().empty());
}

// Removing the file makes the next row write fail; the recording stops with one message giving the
// path and the OS error, while passes keep adding samples (at least 10 in 30 s at 3 s each) and
// the file is not created again.
TEST_F(SnmpHistoryTest, AWriteErrorStopsTheRecordingAndPollingGoesOn) {
    rig.loop.run_for(30 * second);
    ASSERT_GT(history.size(), 5U);
    std::filesystem::remove(csv);
    rig.loop.run_for(10 * second);
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "Recording to " + csv.string() + " stopped: No such file or directory");
    EXPECT_TRUE(state.recording_path.empty());
    const std::size_t at_error = history.size();
    rig.loop.run_for(30 * second);
    EXPECT_GE(history.size(), at_error + 10);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

// stop_recording first ends the recording the fixture started, so clicking Record Readings tries a
// new one on a file whose header differs; it is refused, left byte for byte unchanged, and the
// button stays usable while polling goes on.
TEST_F(SnmpHistoryTest, AFileWithOtherColumnsIsNotAppendedTo) {
    stop_recording(console);
    const std::filesystem::path other_csv = csv.parent_path() / "other.csv";
    const std::string other = "time,temperature\n12:00,21.5\n";
    std::ofstream(other_csv, std::ios::binary) << other;
    rig.host.choose_next_file(other_csv.string());
    form.RecordReadings.click();
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text,
              other_csv.string() + " holds other columns than the readings recorded here; nothing was added to it.");
    rig.loop.run_for(30 * second);
    EXPECT_GT(history.size(), 5U);
    EXPECT_EQ(file_text(other_csv), other);
    EXPECT_TRUE(state.recording_path.empty());
    EXPECT_TRUE(form.RecordReadings.enabled());
}

}  // namespace
}  // namespace talvern

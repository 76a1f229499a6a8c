/*
 * Tests the power history fed by the serial link and the history on its own. SerialHistoryTest
 * drives a virtual hub over the simulated serial port and answers the SelectLink dialog with the
 * first port. It also snapshots the main window at every added sample. start() loads the main
 * window, which links and begins the 2 s sweep, so tests that record call start_recording before
 * it. The remaining tests cover the reply decoders, the capacity bound without a link, write
 * errors, refused files, appending to an existing recording and the local-time text used in the
 * CSV.
 */
#include <gtest/gtest.h>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/recording/recording.h"
#include "core/serial/reply_readings.h"
#include "history_checks.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/sanitized_build.h"
#include "support/virtual_console.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using namespace testing;

class SerialHistoryTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    SerialHistoryTest() : hub(rig.loop, rig.serial, 1) {
        hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 6500});
        hub.model().attach_device(5, {.pd_class = 1, .draw_mw = 3100, .voltage_dv = 476});
        // Registered before start(), so the SelectLink modal opened while loading the main window
        // is answered at once with port choice 0 and OK.
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        // One snapshot per added sample; the hour test asserts the two counts match before
        // comparing them with the CSV.
        console.history.subscribe([this](const PowerSample&) { shown.push_back(window_texts(console.main)); });
        rig.loop.run_for(3 * second);
    }

    // Loading the main window links and starts polling; anything the test must catch from the
    // first sweep, such as a recording, has to be set up before this call.
    void start() { load_main_window(console); }

    ScratchFolder scratch;
    sim::VirtualHub hub;
    const PowerHistory& history = console.history;
    // Each row waits for the disk; a memory file system keeps an hour of rows quick.
    std::filesystem::path csv = (scratch.path.empty() ? rig.folder : scratch.path) / "readings.csv";
    std::vector<std::vector<std::string>> shown;  // the window at each sample
};

// Port 1 goes to 9200 mW at minute 10 and stays there for the remaining 50 minutes, which is 1500
// samples at 2 s; port 6 is off for 10 minutes, which is 300 samples.
TEST_F(SerialHistoryTest, AnHourOfSweepsIsKeptAndRecordedAsTheWindowShowedIt) {
    ASSERT_EQ(start_recording(console, csv.string()), "");
    start();
    rig.loop.run_for(10 * minute);
    hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 9200});
    rig.loop.run_for(10 * minute);
    hub.model().set_port_enabled(5, false);
    rig.loop.run_for(10 * minute);
    hub.model().set_port_enabled(5, true);
    rig.loop.run_for(30 * minute);

    // One sample per 2 s poll.
    ASSERT_GE(history.size(), 1795U);
    ASSERT_LE(history.size(), 1801U);
    ASSERT_EQ(shown.size(), history.size());
    std::size_t port1_raised = 0, port6_off = 0;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const PowerSample& sample = history.at(i);
        if (i > 0) {
            // Every step must be 2 s within 0.01 s; the index is streamed so a failure names the
            // sample.
            ASSERT_NEAR(sample.time.epoch_seconds - history.at(i - 1).time.epoch_seconds, 2.0, 0.01) << i;
        }
        port1_raised += sample.reading.ports[0].power_mw == 9200;
        port6_off += sample.reading.ports[5].mode == 0 && sample.reading.ports[5].power_mw == 0;
    }
    EXPECT_NEAR(static_cast<double>(port1_raised), 1500, 3);
    EXPECT_NEAR(static_cast<double>(port6_off), 300, 3);
    EXPECT_EQ(history.at(history.size() - 1).reading.ports[5].mode, 8);
    // The first sample's limit equals the hub model's limit_both_supplies, so it carries the
    // system values from the start.
    EXPECT_EQ(history.at(0).reading.limit_w, hub.model().system().limit_both_supplies);

    expect_recorded_as_shown(history, shown, csv, "COM1");
    EXPECT_TRUE(rig.host.messages().empty());
}

// Two days of sweeps on the link fill the history past its bound. The
// sanitized build leaves this to the history's own two-day test, which
// reaches the bound without the link's cost.
TEST_F(SerialHistoryTest, TwoDaysOfPollingKeepTheHistoryWithinItsBound) {
    if (sanitizedBuild) GTEST_SKIP() << "two days of polling take minutes under AddressSanitizer";
    start();
    const double started = rig.loop.wall_time().epoch_seconds;
    // Forty-eight hourly runs; shown is cleared each hour so the snapshots do not grow with two
    // days of samples, and the reserved storage is checked against historyCapacity after every
    // hour.
    for (int hour = 0; hour < 48; ++hour) {
        rig.loop.run_for(60 * minute);
        shown.clear();
        ASSERT_LE(history.reserved(), historyCapacity) << hour;
    }
    ASSERT_EQ(history.size(), historyCapacity);
    EXPECT_EQ(history.reserved(), historyCapacity);
    // added counts every sample ever added, including those dropped: 48 × 3600 / 2 = 86,400,
    // within 5.
    EXPECT_NEAR(static_cast<double>(history.added()), 48 * 3600 / 2, 5);
    const double now = rig.loop.wall_time().epoch_seconds;
    EXPECT_NEAR(history.at(historyCapacity - 1).time.epoch_seconds, now, 2.0);
    // The oldest kept sample lies historyCapacity − 1 polls of 2 s before the newest, so the
    // history drops from the front.
    EXPECT_NEAR(history.at(0).time.epoch_seconds, now - 2.0 * (historyCapacity - 1), 2.0);
    // The oldest kept sample is more than 20 hours after the start, so the early samples were
    // discarded.
    EXPECT_GT(history.at(0).time.epoch_seconds, started + 20 * 3600);
    // Port 1 was never raised in this test, so the newest sample still shows 6500 mW.
    EXPECT_EQ(history.at(historyCapacity - 1).reading.ports[0].power_mw, 6500);
    EXPECT_TRUE(rig.host.messages().empty());
}

// show_port_read decodes a reply into both the window and the history. The second reply changes
// the power but carries mode 9, and the stored mode must stay 8, matching the caption the window
// keeps.
TEST(PowerHistory, DecodersKeepWhatTheWindowShowsModeNineIncluded) {
    sim::VirtualPlatform rig;
    testing::WiredConsole console(rig.platform());
    Bytes reply(27, 0);
    reply[0] = 5;
    reply[6] = 0x19, reply[7] = 0x64;  // 6500 mW
    reply[8] = 0x01, reply[9] = 0xE3;  // 48.3 V
    // The test expects pd_class 3 back from this byte, so the class sits above its two low bits.
    reply[12] = 3 << 2;
    reply[14] = 8;
    show_port_read(console, 2, reply);
    reply[6] = 0x1B, reply[7] = 0x58;  // 7000 mW
    reply[14] = 9;                     // no news of the mode: the window keeps "Sample(I)"
    show_port_read(console, 2, reply);
    const PortReading& port = console.history.current().ports[2];
    EXPECT_EQ(port.power_mw, 7000);
    EXPECT_EQ(port.voltage_dv, 483);
    EXPECT_EQ(port.pd_class, 3);
    EXPECT_EQ(port.mode, 8);
    // The caption is rebuilt from the stored mode with port_mode_caption, so the history and the
    // window agree.
    EXPECT_EQ(console.main.PORT_STATUS[2].caption(), port_mode_caption(port.mode));
}

// Without a link, 86,400 samples 2 s apart are added; port 4's power is set to the sample's index,
// so which samples were kept can be read back from the values.
TEST(PowerHistory, TwoDaysOfSweepsKeepOnlyTheNewestWithinTheBound) {
    PowerHistory history;
    const double start = 1797249600.0;
    for (int i = 0; i < 48 * 3600 / 2; ++i) {
        history.current().ports[3].power_mw = static_cast<std::uint16_t>(i);
        history.add({start + 2.0 * i, 3600});
        ASSERT_LE(history.reserved(), historyCapacity);
    }
    ASSERT_EQ(history.size(), historyCapacity);
    EXPECT_EQ(history.reserved(), historyCapacity);
    EXPECT_EQ(history.added(), 86'400U);
    // first_kept is the index, among all samples added, of the oldest one still held.
    const std::size_t first_kept = 86'400 - historyCapacity;
    EXPECT_EQ(history.at(0).time.epoch_seconds, start + 2.0 * first_kept);
    EXPECT_EQ(history.at(0).reading.ports[3].power_mw, static_cast<std::uint16_t>(first_kept));
    EXPECT_EQ(history.at(historyCapacity - 1).time.epoch_seconds, start + 2.0 * 86'399);
    // first_at_or_after gives the kept index of the first sample at or after a time. One second
    // before sample 86,000 gives sample 86,000, which is 400 from the end, so historyCapacity −
    // 400. A time before the oldest gives 0, and one past the newest gives the size.
    EXPECT_EQ(history.first_at_or_after(start + 2.0 * 86'000 - 1), historyCapacity - 400);
    EXPECT_EQ(history.first_at_or_after(start), 0U);
    EXPECT_EQ(history.first_at_or_after(start + 2.0 * 86'400), historyCapacity);
    // A day at the 2 s poll fits.
    EXPECT_GE(historyCapacity * 2, 24U * 3600U);
}

// On the serial link, a write error must swap the Record and Stop buttons back, leave one message,
// and neither disturb polling nor open the link dialog.
TEST_F(SerialHistoryTest, AWriteErrorStopsTheRecordingAndPollingGoesOn) {
    ASSERT_EQ(start_recording(console, csv.string()), "");
    start();
    rig.loop.run_for(10 * second);
    EXPECT_FALSE(console.main.RecordReadings.enabled());
    EXPECT_TRUE(console.main.StopRecording.enabled());
    std::filesystem::remove(csv);
    rig.loop.run_for(10 * second);

    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "Recording to " + csv.string() + " stopped: No such file or directory");
    EXPECT_TRUE(console.state.recording_path.empty());
    EXPECT_TRUE(console.main.RecordReadings.enabled());
    EXPECT_FALSE(console.main.StopRecording.enabled());
    EXPECT_FALSE(std::filesystem::exists(csv));
    const std::size_t at_error = history.size();
    rig.loop.run_for(10 * second);
    // Exactly 5 more samples in 10 s at 2 s each, so polling carried on unchanged after the
    // recording stopped.
    EXPECT_EQ(history.size(), at_error + 5);
    EXPECT_EQ(rig.host.messages().size(), 1U);
    // The link dialog stays hidden, so the write error did not drop the serial link.
    EXPECT_FALSE(console.select_link.visible());
}

TEST_F(SerialHistoryTest, AFullDiskRefusesTheRecordingWithItsReason) {
    // Both refusals return the path with the OS error: /dev/full fails on writing, and a directory
    // already fails when it is read.
    EXPECT_EQ(start_recording(console, "/dev/full"), "/dev/full cannot be written: No space left on device");
    EXPECT_EQ(start_recording(console, rig.folder.string()), rig.folder.string() + " cannot be read: Is a directory");
    EXPECT_TRUE(console.state.recording_path.empty());
}

// The file is refused before linking; start() and 5 s of sweeps then show that no row is added to
// it later.
TEST_F(SerialHistoryTest, AFileWithOtherColumnsIsNotAppendedTo) {
    const std::string other = "time,temperature\n12:00,21.5\n";
    std::ofstream(csv, std::ios::binary) << other;
    rig.host.choose_next_file(csv.string());
    console.main.RecordReadings.click();
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text,
              csv.string() + " holds other columns than the readings recorded here; nothing was added to it.");
    start();
    rig.loop.run_for(5 * second);
    EXPECT_EQ(file_text(csv), other);
    EXPECT_TRUE(console.main.RecordReadings.enabled());
}

// The file holds the header, a CRLF, a whole row and a cut row with no line end. Appending must
// first write a single newline to close the cut row, then add its own rows after it.
TEST_F(SerialHistoryTest, AnExistingRecordingIsAppendedToAndACutRowEndsItsLine) {
    const std::string kept = readings_csv_header() + "\r\nold row\nhalf a r";
    std::ofstream(csv, std::ios::binary) << kept;
    rig.host.choose_next_file(csv.string());
    console.main.RecordReadings.click();
    EXPECT_TRUE(rig.host.messages().empty());
    start();
    rig.loop.run_for(3 * second);
    console.main.StopRecording.click();
    rig.loop.run_for(4 * second);

    const std::string text = file_text(csv);
    // The old text must stay as it was, followed only by the newline that ends the cut row.
    ASSERT_EQ(text.substr(0, kept.size() + 1), kept + "\n");
    const std::vector<std::string> added = lines_of(text.substr(kept.size() + 1));
    ASSERT_EQ(added.size(), 2U);  // the two sweeps before Stop Recording
    // Each row has 3 leading columns plus 4 per port.
    EXPECT_EQ(split(added[1], ',').size(), 3U + 4U * portCount);
}

// iso8601_local drops fractions of a second (.75 still prints :00), shifts the clock by the offset
// in seconds and appends it as ±hh:mm; the last case shows a +1 h offset carrying the time past
// midnight into the next day.
TEST(ReadingsCsv, LocalTimeWithItsOffset) {
    struct Case {
        double epoch;
        int offset;
        const char* text;
    };
    for (const Case& c :
         {Case{1797249600.75, 0, "2026-12-14T12:00:00+00:00"}, Case{1797249600.0, 3600, "2026-12-14T13:00:00+01:00"},
          Case{1797249600.0, -(5 * 3600 + 30 * 60), "2026-12-14T06:30:00-05:30"},
          Case{1797292799.0, 3600, "2026-12-15T00:59:59+01:00"}}) {
        EXPECT_EQ(iso8601_local({c.epoch, c.offset}), c.text);
    }
}

}  // namespace
}  // namespace talvern

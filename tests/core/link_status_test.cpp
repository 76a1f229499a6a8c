#include "core/link/link_status.h"

#include <gtest/gtest.h>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/link/link_supervision_writer.h"
#include "core/platform/serial_port.h"
#include "core/serial/serial_link_writer.h"
#include "linked_console.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

constexpr sim::VirtualEventLoop::Micros second = 1'000'000;
const std::string dot = " \xC2\xB7 ";

// A console linked over COM1 to a virtual hub that answers the Identify
// request and one read sweep, then falls silent.
class LinkStatusTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    explicit LinkStatusTest(double start_of_day = 12 * 3600.0)
        : VirtualConsole(start_of_day), hub(rig.loop, rig.serial, 1, {}, silent_after_one_sweep()) {
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
    }
    static sim::ResponderOptions silent_after_one_sweep() {
        sim::ResponderOptions options;
        options.faults.silent_after = 1 + 49;
        return options;
    }
    std::string serial_text(const std::string& replies, int checksum_errors = 0) const {
        return "COM1" + dot + "virtual:COM1" + dot + replies + dot + std::to_string(checksum_errors) +
               " checksum errors";
    }

    sim::VirtualHub hub;
};

TEST_F(LinkStatusTest, SerialLinkSaysItsPortTheLastReplyAndWarnsWhenQuietForLongerThanAPoll) {
    EXPECT_EQ(link_status(console).text, "Not linked");
    load_main_window(console);
    rig.loop.run_for(second);
    LinkStatus status = link_status(console);
    EXPECT_EQ(status.text, serial_text("last reply 0 s ago"));
    EXPECT_FALSE(status.warning);

    // The poll after two seconds goes unanswered.
    rig.loop.run_for(2 * second);
    status = link_status(console);
    EXPECT_EQ(status.text, serial_text("no reply for 2 s"));
    EXPECT_TRUE(status.warning);

    for (int i = 0; i < 3; ++i) SerialLinkWriter(console.state.serial_link).count_checksum_error();
    EXPECT_EQ(link_status(console).text, serial_text("no reply for 2 s", 3));

    console.serial.close();
    status = link_status(console);
    EXPECT_EQ(status.text, serial_text("port closed", 3));
    EXPECT_TRUE(status.warning);
}

TEST_F(LinkStatusTest, AnOldTotalSaysHowOldItIs) {
    load_main_window(console);
    rig.loop.run_for(second);
    EXPECT_EQ(power_status(console), "Total power 0 W of 370 W");
    // Supervision paused, as during a download: no dialog holds the clock.
    console.main.LinkTimer.set_enabled(false);
    // The hub fell silent after the first sweep; two polls on, the total ages.
    rig.loop.run_for(3 * second);
    EXPECT_EQ(power_status(console), "Total power 0 W of 370 W");
    rig.loop.run_for(2 * second);
    EXPECT_EQ(power_status(console), "Total power 0 W of 370 W (read 5 s ago)");
    rig.loop.run_for(200 * second);
    EXPECT_EQ(power_status(console), "Total power 0 W of 370 W (read 3 min ago)");
}

// The unit's total and budget come from the hub on the link in use, and only
// once that hub has sent them.
TEST(PowerStatus, TotalAndBudgetOfTheHubLinked) {
    testing::LinkedConsole linked;
    linked.hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 6500});
    linked.hub.model().attach_device(5, {.pd_class = 1, .draw_mw = 3100});
    linked.rig.loop.run_for(3 * second);
    EXPECT_EQ(power_status(linked.console), "");
    linked.link();
    EXPECT_EQ(power_status(linked.console), "Total power 9.6 W of 370 W");

    // A hub that reports no budget.
    sim::SystemSettings settings = linked.hub.model().system();
    settings.limit_both_supplies = 0;
    linked.hub.model().set_system(settings);
    linked.rig.loop.run_for(2 * second);
    EXPECT_EQ(power_status(linked.console), "Total power 9.6 W");

    // Choosing a link shows no total, nor does a new link before its hub sends one.
    linked.console.select_link.show();
    EXPECT_EQ(power_status(linked.console), "");
    linked.console.select_link.hide();
    linked.state.link_opened_at = linked.rig.loop.monotonic_seconds();
    EXPECT_EQ(power_status(linked.console), "");
    linked.rig.loop.run_for(3 * second);
    EXPECT_EQ(power_status(linked.console), "Total power 9.6 W");
}

TEST(RecordingStatus, NamesTheFileWhileRecording) {
    sim::VirtualPlatform rig;
    testing::WiredConsole console{rig.platform()};
    EXPECT_EQ(recording_status(console), "");
    for (const auto& [path, text] : std::vector<std::pair<std::string, std::string>>{
             {"/home/op/runs/readings.csv", "\xE2\x97\x8F REC readings.csv"},
             {"C:\\runs\\hub 2.csv", "\xE2\x97\x8F REC hub 2.csv"},
             {"plain.csv", "\xE2\x97\x8F REC plain.csv"}}) {
        console.state.recording_path = path;
        EXPECT_EQ(recording_status(console), text) << path;
    }
}

class LinkStatusAtMidnightTest : public LinkStatusTest {
protected:
    LinkStatusAtMidnightTest() : LinkStatusTest(24 * 3600.0 - 1.5) {}
};

TEST_F(LinkStatusAtMidnightTest, TheTimeSinceTheLastReplyCountsOnPastMidnight) {
    load_main_window(console);
    rig.loop.run_for(second + second / 3);
    // The sweep ended before midnight; now it is just after.
    ASSERT_LT(console.state.last_good_reply, 1.5);  // midnight came 1.5 s in
    ASSERT_LT(rig.loop.time_of_day(), 1.0);
    EXPECT_EQ(link_status(console).text, serial_text("last reply 0 s ago"));
    rig.loop.run_for(2 * second);
    EXPECT_EQ(link_status(console).text, serial_text("no reply for 2 s"));
}

TEST_F(LinkStatusTest, TheTimeSinceTheLastReplyStaysRightWhenTheClockIsSet) {
    load_main_window(console);
    rig.loop.run_for(second);
    for (const double shift : {-3600.0, 3600.0}) {  // summer time ends, then begins again
        rig.loop.set_clock(rig.loop.time_of_day() + shift);
        EXPECT_EQ(link_status(console).text, serial_text("last reply 0 s ago")) << shift;
    }
    rig.loop.run_for(2 * second);
    EXPECT_EQ(link_status(console).text, serial_text("no reply for 2 s"));
}

TEST_F(LinkStatusTest, SnmpLinkSaysItsAgentAndFailedRequests) {
    LinkState& state = console.state;
    console.main.SnmpTimer.set_interval(3000);
    state.link_mode = LinkType::snmp;
    state.snmp_polling_off = false;
    state.agent_address = "10.0.0.5";
    state.link_opened_at = rig.loop.monotonic_seconds();
    LinkStatus status = link_status(console);
    EXPECT_EQ(status.text, "SNMP 10.0.0.5" + dot + "waiting for the first reply");
    EXPECT_FALSE(status.warning);

    rig.loop.run_for(4 * second);
    LinkSupervisionWriter supervision(state.supervision);
    supervision.count_snmp_failure();
    supervision.count_snmp_failure();
    status = link_status(console);
    EXPECT_EQ(status.text, "SNMP 10.0.0.5" + dot + "no reply for 4 s" + dot + "2 failed requests in a row");
    EXPECT_TRUE(status.warning);

    state.last_good_reply = rig.loop.monotonic_seconds() - 1;
    supervision.clear_snmp_failures();
    EXPECT_EQ(link_status(console).text, "SNMP 10.0.0.5" + dot + "last reply 1 s ago");

    // Choosing a new link: nothing is linked while the dialog shows.
    console.select_link.show();
    EXPECT_EQ(link_status(console).text, "Not linked");
}

}  // namespace
}  // namespace talvern

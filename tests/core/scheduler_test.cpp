/*
 * Checks three scheduler helpers on a virtual console set to serial mode: Timer2 sending the
 * queued Port Read and then logging its timeout, reset_link_state clearing the link flags only
 * when the port is open, and wait_seconds lasting its time even when the clock of day wraps. Each
 * test drives the virtual loop and reads the debug log and the bytes written to the port.
 */
#include "core/serial/scheduler.h"

#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/serial/serial_link_writer.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

class SchedulerTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    SchedulerTest() { state.link_mode = LinkType::serial; }
    // Copies the debug log into a vector so that the tests can index it and compare its size.
    std::vector<std::string> log() const {
        return {console.main.DebugLog.items().begin(), console.main.DebugLog.items().end()};
    }

    LinkState& state = console.state;
};

// The frame ends in the sum of the bytes before it: 05 + 02 + 00 = 07.
TEST_F(SchedulerTest, Timer2LogsItsFrameThenTheTimeout) {
    rig.serial.open();
    SerialLinkWriter(state.serial_link).hold();
    SerialLinkWriter(state.serial_link).ask(Request::port_read);
    SerialLinkWriter(state.serial_link).set_port_read_index(2);
    console.main.Timer2.set_enabled(true);
    // Just past 2 s: both lines carry 12:00:02, so the virtual clock starts at noon and the
    // timeout falls within this run.
    rig.loop.run_for(2'000'500);
    ASSERT_EQ(log().size(), 2U);
    EXPECT_EQ(log()[0], "12:00:02 TX: (Port Read) -5-2-0-7");
    EXPECT_EQ(log()[1], "12:00:02 Response Timeout-2");
    EXPECT_FALSE(console.main.Timer2.enabled());
    EXPECT_EQ(rig.serial.take_written(), (Bytes{0x05, 0x02, 0x00, 0x07}));
}

// With the port closed the busy and pending flags survive a reset, though the status caption still
// drops to "No Connection"; once the port is open the same reset clears them.
TEST_F(SchedulerTest, ResetWithThePortClosedKeepsTheFlags) {
    SerialLinkWriter(state.serial_link).hold();
    SerialLinkWriter(state.serial_link).ask(Request::port_write);
    SerialLinkWriter(state.serial_link).ask(Request::port_debug_read);
    console.main.SYSTEM_STATUS.set_caption("3");
    reset_link_state(console);
    EXPECT_TRUE(state.serial_link.busy());
    EXPECT_TRUE(state.serial_link.pending(Request::port_write));
    EXPECT_TRUE(state.serial_link.pending(Request::port_debug_read));
    EXPECT_EQ(console.main.SYSTEM_STATUS.caption(), "No Connection");

    rig.serial.open();
    reset_link_state(console);
    EXPECT_FALSE(state.serial_link.busy());
    EXPECT_FALSE(state.serial_link.pending(Request::port_write));
    EXPECT_FALSE(state.serial_link.pending(Request::port_debug_read));
}

TEST(WaitSecondsTest, LastsItsTimeAtNoonAndAcrossMidnight) {
    // 86399.8 s is 0.2 s before the seconds of the day wrap to zero, so the half-second wait runs
    // across midnight; both clocks must advance by 490 to 515 ms.
    sim::VirtualPlatform late(86399.8);
    testing::WiredConsole console{late.platform()};
    wait_seconds(console, 0.5F);
    EXPECT_GE(late.loop.now(), 490'000);
    EXPECT_LT(late.loop.now(), 515'000);

    sim::VirtualPlatform noon;
    testing::WiredConsole other{noon.platform()};
    wait_seconds(other, 0.5F);
    EXPECT_GE(noon.loop.now(), 490'000);
    EXPECT_LT(noon.loop.now(), 515'000);
}

}  // namespace
}  // namespace talvern

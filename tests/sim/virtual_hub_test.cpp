#include "sim/hub/virtual_hub.h"

#include <gtest/gtest.h>

#include "sim/virtual/virtual_platform.h"

namespace talvern::sim {
namespace {

// The console's serial port, driven by hand, with a hub on COM1.
class VirtualHubTest : public ::testing::Test {
protected:
    VirtualHubTest() {
        rig.serial.set_comm_port(1);
        rig.serial.open();
    }

    // Writes `request`, then collects what comes back within `window` microseconds.
    Bytes exchange(const Bytes& request, VirtualEventLoop::Micros window = 100'000) {
        rig.serial.output(request);
        rig.loop.run_for(window);
        return rig.serial.input();
    }

    VirtualPlatform rig;
    VirtualHub hub{rig.loop, rig.serial, 1};
};

TEST_F(VirtualHubTest, AnswersSystemReadAndPortReadOnTheVirtualLine) {
    hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 6500});
    rig.loop.run_for(2'000'000);

    EXPECT_EQ(exchange({0x04, 0x00, 0x04}),
              (Bytes{0x04, 0x00, 0x10, 0x01, 0x72, 0x00, 0xB9, 0x00, 0xB9, 0x00, 0x41, 0x00, 0x23, 0x13,
                     0x18, 0x4B, 0x52, 0x56, 0x38, 0x32, 0x34, 0x55, 0x20, 0x20, 0x20, 0x04, 0xCE}));
    EXPECT_EQ(exchange({0x05, 0x00, 0x00, 0x05}),
              (Bytes{0x05, 0x00, 0x00, 0xC1, 0x3C, 0x28, 0x19, 0x64, 0x01, 0xE0, 0x00, 0x87, 0x0C, 0x00,
                     0x08, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x04, 0x63}));
}

TEST_F(VirtualHubTest, StaysOffTheLineOfAnotherPort) {
    rig.serial.close();
    rig.serial.set_comm_port(2);
    rig.serial.open();
    EXPECT_TRUE(exchange({0x00, 0x00, 0x00}).empty());
}

TEST_F(VirtualHubTest, ReplyTakesTheLineTimeOfItsBytes) {
    rig.serial.output({0x04, 0x00, 0x04});
    // 3 bytes out and 27 back at 521 us each, plus the hub's own 1 ms.
    rig.loop.run_for(3 * 521 + 1'000 + 26 * 521);
    EXPECT_EQ(rig.serial.input().size(), 26u);
    rig.loop.run_for(521);
    EXPECT_EQ(rig.serial.input().size(), 1u);
}

// A blocking sleep of the program runs none of its handlers, but the hub
// answers and the bytes land in the port's buffer meanwhile, as on a real line.
TEST_F(VirtualHubTest, TheLineGoesOnWhileTheProgramSleeps) {
    bool handler_ran = false;
    rig.serial.set_rthreshold(1);
    rig.serial.set_on_comm([&] { handler_ran = true; });
    rig.serial.output({0x04, 0x00, 0x04});
    rig.loop.sleep_ms(100);
    EXPECT_FALSE(handler_ran);
    EXPECT_EQ(rig.serial.input().size(), 27u);
}

}  // namespace
}  // namespace talvern::sim

#include <gtest/gtest.h>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "sim/hub/virtual_hub.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

constexpr sim::VirtualEventLoop::Micros second = 1'000'000;

// A hub that now and then restarts part-way through a reply: the part it
// sent is followed, after a short restart, by its status telemetry.
class RestartMidReply : public ::testing::Test, public testing::VirtualConsole {
protected:
    RestartMidReply() : hub(rig.loop, rig.serial, 1, {}, restarting_hub()) {
        hub.responder().set_trace([this](const sim::TraceEntry& entry) {
            if (entry.what.ends_with("cut short by a restart")) ++restarts;
        });
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
    }
    static sim::ResponderOptions restarting_hub() {
        sim::ResponderOptions options;
        options.restart_time = 100'000;
        options.faults = {.restart = 0.01, .seed = 5};
        return options;
    }
    // Log lines that hold `text`.
    int logged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : console.main.DebugLog.items()) count += line.find(text) != std::string::npos;
        return count;
    }

    sim::VirtualHub hub;
    int restarts = 0;
};

// Each cut reply counts as a bad one, the telemetry behind it is heard, and
// the console goes on reading the hub.
TEST_F(RestartMidReply, TheTelemetryAfterAReplyCutShortIsHeard) {
    load_main_window(console);
    rig.loop.run_for(60 * second);
    ASSERT_GE(restarts, 3);
    // Each telemetry is logged as a frame of its own.
    EXPECT_EQ(logged(" RX: (Port Write) -3-FF-"), restarts);
    // A part of one byte has no checksum to fail.
    EXPECT_EQ(console.state.serial_link.checksum_errors() + logged("Short reply dropped"), restarts);
    // The sweeps went on between the restarts.
    EXPECT_GE(logged(" RX: (System Read) "), 25);
}

}  // namespace
}  // namespace talvern

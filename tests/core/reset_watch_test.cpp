#include <gtest/gtest.h>

#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::Micros;
using testing::second;

// A hub that does not come back from "System Reset" is reported as lost: the
// end of the reset (Reset GUI) starts the link watch again.
TEST(ResetWatch, AHubThatNeverComesBackFromSystemResetIsReported) {
    LinkedConsole linked({.restart_time = 3600 * second});
    Micros reset_at = -1;
    linked.hub.responder().set_trace([&](const sim::TraceEntry& entry) {
        if (entry.kind == sim::TraceEntry::Kind::received && entry.what == "Reset" && reset_at < 0)
            reset_at = entry.time;
    });
    linked.link();
    Micros shown = -1;
    linked.rig.host.on_modal("DisConnectDialog", [&] {
        shown = linked.rig.loop.now();
        linked.console.disconnect.Command1.click();
    });
    linked.form.TX_SYS_CTRL.click();
    ASSERT_TRUE(linked.rig.loop.run_until([&] { return shown >= 0; }, 60 * second));
    ASSERT_GE(reset_at, 0);
    EXPECT_LE(shown - reset_at, 20 * second);
}

// The telemetry of a hub that restarts from "System Reset" without valid
// firmware comes while the console waits out the restart; it is still heard,
// and the download is offered.
TEST(ResetWatch, AHubThatComesBackNeedingProgrammingOffersTheDownload) {
    LinkedConsole linked({.needs_programming = true});
    linked.link();
    linked.rig.host.answer_next_message(MessageAnswer::cancel);
    linked.form.TX_SYS_CTRL.click();
    const std::string prompt = "Needs Programming bit =1 . Download Process will be Started.";
    ASSERT_TRUE(linked.rig.loop.run_until(
        [&] {
            for (const auto& m : linked.rig.host.messages())
                if (m.text == prompt) return true;
            return false;
        },
        20 * second));
}

// When Reset GUI cannot open the port again, nothing polls, and "Enable
// Auto-Refresh" says so.
TEST(ResetWatch, ResetGuiOnAPortThatWillNotReopenUnchecksAutoRefresh) {
    LinkedConsole linked;
    linked.link();
    linked.rig.serial.refuse_open(1, portOpenFailed, "the device is gone");
    linked.form.Reset_GUI.click();
    EXPECT_FALSE(linked.form.Interval_Update.checked());
    EXPECT_FALSE(linked.form.Timer1.enabled());
    EXPECT_FALSE(linked.form.LinkTimer.enabled());
    EXPECT_FALSE(linked.state.link_watch_paused);
}

}  // namespace
}  // namespace talvern

/*
 * Kills the hub simulator partway through a read sweep and checks that the console's disconnect
 * dialog appears three to four and a half seconds later. From inside the dialog, the test restarts
 * the simulator on the same link path and presses Continue. It then expects System Read replies to
 * resume, with the system control and link timer enabled. RecoveringOperator hands the dialog to
 * the test, and count_lines counts debug log entries containing a tag.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>

#include "core/app/startup.h"
#include "core/link/link_shortcut.h"
#include "integration/real_time_console.h"
#include "support/bin_dir.h"
#include "support/child_process.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using testing::bin_dir;
using testing::ChildProcess;

// An operator who waits for every modal window to close by itself, except
// the disconnect dialog: there `on_disconnect` runs.
class RecoveringOperator : public testing::HandsOffOperator {
public:
    using HandsOffOperator::HandsOffOperator;
    void show_modal(Form& form) override {
        // Only the form named DisConnectDialog is counted and passed to on_disconnect, which must
        // be set before that dialog can appear. Every other form gets the base class's wait.
        if (form.name() != "DisConnectDialog") return HandsOffOperator::show_modal(form);
        ++disconnects;
        form.show();
        on_disconnect();
    }
    std::function<void()> on_disconnect;
    int disconnects = 0;
};

int count_lines(const Console& console, const std::string& text) {
    const auto& lines = console.main.DebugLog.items();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// krv-hubsim killed in the middle of a sweep: the disconnect dialog comes;
// with the simulator started again on the same path, "Continue" brings the
// sweeps back over the real Qt serial port.
TEST(LinkRecovery, KilledHubBringsTheDialogAndContinueResumesOnceItIsBack) {
    const auto link = std::filesystem::temp_directory_path() / ("talvern-recoveryline-" + std::to_string(::getpid()));
    const auto folder = testing::program_folder_for("recovery", link.string());
    auto start_hub = [&] {
        auto hub = std::make_unique<ChildProcess>(bin_dir() / "krv-hubsim",
                                                  std::vector<std::string>{"--serial", link.string()});
        EXPECT_TRUE(testing::wait_for_path(link));
        return hub;
    };
    auto hub = start_hub();
    {
        testing::RealTimeConsole rt(folder);
        RecoveringOperator host(rt.loop);
        Platform platform = rt.platform();
        // This is rt's platform, with the recovering operator in place of rt's own host.
        Platform with_operator{platform.loop, platform.serial,  platform.snmp,    platform.scanner,       platform.mibs,
                               host,          platform.profile, platform.windows, platform.program_folder};
        testing::WiredConsole console(with_operator);
        QElapsedTimer clock;
        qint64 killed_at = 0;
        qint64 shown_at = 0;
        host.on_disconnect = [&] {
            shown_at = clock.elapsed();
            // The simulator is started again before Command1 is clicked, so the link path exists
            // by the time Continue is pressed.
            hub = start_hub();
            console.disconnect.Command1.click();
        };
        link_when_dialog_first_shown(console, 1);
        load_main_window(console);
        // Five Port Read replies show the link is sweeping before the kill. On failure, the first
        // recorded message is printed.
        ASSERT_TRUE(testing::pump_until([&] { return count_lines(console, " RX: (Port Read) ") >= 5; }, 8000))
            << (host.messages.empty() ? "" : host.messages[0]);
        clock.start();
        hub.reset();  // mid-sweep: paced at 19200 baud, a sweep takes most of a second
        killed_at = clock.elapsed();
        ASSERT_TRUE(testing::pump_until([&] { return host.disconnects == 1 && !console.disconnect.visible(); }, 20000));
        // killed_at and shown_at come from the same clock. The dialog therefore has to appear more
        // than 3000 ms and less than 4500 ms after the kill.
        EXPECT_GT(shown_at - killed_at, 3000);
        EXPECT_LT(shown_at - killed_at, 4500);

        const int reads_before = count_lines(console, " RX: (System Read) ");
        // Two System Read replies beyond the count taken after the dialog show that the sweeps run
        // again.
        ASSERT_TRUE(testing::pump_until([&] { return count_lines(console, " RX: (System Read) ") >= reads_before + 2; },
                                        15000));
        EXPECT_EQ(host.disconnects, 1);
        EXPECT_TRUE(console.main.TX_SYS_CTRL.enabled());
        EXPECT_TRUE(console.main.LinkTimer.enabled());
        console.end_program();
    }
    // The restarted simulator is stopped only after the console objects in the block above are
    // destroyed.
    hub.reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace talvern

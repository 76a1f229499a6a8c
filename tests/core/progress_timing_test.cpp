/*
 * Checks the timing of the progress window during a system reset and a relink, on both the serial
 * and the SNMP link. A listener on the progress bar records each value with the loop time, whether
 * the operator commands were locked and whether the window was visible. A listener on the window
 * stores when it was last shown and last hidden. expect_steps requires the values 5, 10, 18 and 24
 * at given offsets in seconds. It also requires the commands to stay locked throughout, and at 24
 * the window must be hidden and the commands back.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/snmp/snmp_actions.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::Micros;
using testing::second;

// What the progress window showed, and when.
struct Shown {
    int value;
    Micros at;
    bool locked;  // the operator commands were locked
    bool visible;
};

class ProgressTimingTest : public ::testing::Test {
protected:
    ProgressTimingTest() {
        ProcessForm& window = console.process_form;
        // Fires at every change of the bar, so steps lists each value it took, in order.
        window.ProgressBar1.add_listener([this, &window] {
            steps.push_back({window.ProgressBar1.value(), linked.rig.loop.now(), locked(), window.visible()});
        });
        // After each change of the window, the loop time goes to shown_at or hidden_at depending
        // on whether it is now visible.
        window.add_listener([this, &window] { (window.visible() ? shown_at : hidden_at) = linked.rig.loop.now(); });
    }
    // Every command lock_controls takes away is disabled.
    bool locked() const {
        // Checks a sample of the commands, including the first Command1 and PORT_SYS_MGMNT_2[23];
        // any one still enabled counts as not locked.
        const MainForm& form = linked.form;
        for (const Control* c : std::initializer_list<const Control*>{
                 &form.TX_SYS_CTRL, &form.Reset_GUI, &form.Update_All, &form.TX_PRT_CTRL, &form.Flash_Button,
                 &form.Detect_Legacy, &form.Command1[0], &form.PORT_SYS_MGMNT_2[23]})
            if (c->enabled()) return false;
        return true;
    }
    // Links at start-up over SNMP to an agent that never answers; the polling
    // timer stays off.
    void link_snmp() {
        linked.rig.host.on_modal("SelectLink", [this] {
            console.select_link.SelectCombo1.choose(1);
            // The agent entry is added to the list by hand so that OK has an SNMP device to link
            // to.
            console.select_link.LinkList1.add_item("127.0.0.5 :TALVERN Krv824U Device.");
            console.select_link.OKButton.click();
        });
        load_main_window(console);
        // With the timer off, only serve_snmp_action runs the queued reset, which lets the test
        // choose that moment.
        linked.form.SnmpTimer.set_enabled(false);
    }
    void relink_serial() {
        linked.rig.host.on_modal("SelectLink", [this] {
            console.select_link.SelectCombo1.choose(0);
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        // SetPort opens SelectLink again, and the handler above answers it with the serial link on
        // port 0.
        linked.form.SetPort.click();
    }
    // The steps' values and their times in seconds from the first.
    void expect_steps(const std::vector<int>& values, const std::vector<double>& seconds) {
        ASSERT_EQ(steps.size(), values.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].value, values[i]) << "step " << i;
            // Times are taken relative to the first step and must match within 20 ms.
            EXPECT_NEAR(static_cast<double>(steps[i].at - steps[0].at) / 1e6, seconds[i], 0.02) << "step " << i;
            EXPECT_TRUE(steps[i].locked) << "step " << i;
            // The first step may come before the window is visible, since it is shown at that
            // step's time, as the shown_at check below requires.
            EXPECT_TRUE(steps[i].visible || i == 0) << "step " << i;
        }
        EXPECT_EQ(console.process_form.ProgressBar1.max(), 24);
        EXPECT_EQ(shown_at, steps.front().at);
        EXPECT_EQ(hidden_at, steps.back().at) << "hidden as it reaches 24";
        EXPECT_FALSE(console.process_form.visible());
        EXPECT_FALSE(locked()) << "the commands come back at the end";
    }

    std::vector<Shown> steps;
    Micros shown_at = -1;
    Micros hidden_at = -1;
    LinkedConsole linked;
    Console& console = linked.console;
};

TEST_F(ProgressTimingTest, SystemResetOnTheSerialLink) {
    linked.link();
    linked.form.TX_SYS_CTRL.click();
    // A reset steps at 0, 2, 6 and 10 s; the relink tests below step faster, at 0, 1, 3 and 5 s.
    expect_steps({5, 10, 18, 24}, {0, 2, 6, 10});
}

TEST_F(ProgressTimingTest, SystemResetOnTheSnmpLink) {
    link_snmp();
    linked.form.TX_SYS_CTRL.click();
    EXPECT_TRUE(steps.empty()) << "the click only queues the reset";
    serve_snmp_action(console);  // the next port pass's service point
    expect_steps({5, 10, 18, 24}, {0, 2, 6, 10});
}

TEST_F(ProgressTimingTest, SetLinkFromTheSerialLink) {
    linked.link();
    relink_serial();
    expect_steps({5, 10, 18, 24}, {0, 1, 3, 5});
}

TEST_F(ProgressTimingTest, SetLinkFromTheSnmpLink) {
    link_snmp();
    relink_serial();
    expect_steps({5, 10, 18, 24}, {0, 1, 3, 5});
}

}  // namespace
}  // namespace talvern

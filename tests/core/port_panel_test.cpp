/*
 * Tests the port panel of a console linked to a simulated hub: the all-ports box and Send port
 * control, per-port description edits through KeyInDialog, and the legacy-detection box. The
 * fixture gives the hub settings that differ from port to port, so a send that writes every port
 * back can be checked against what the hub held before. Most tests call linked.link() first so the
 * panel holds the hub's values. key_in scripts the dialog's Edit, type and Save steps.
 */
#include <gtest/gtest.h>

#include "core/panels/dialog_state_writer.h"
#include "core/serial/serial_link_writer.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::second;

class PortPanelTest : public ::testing::Test {
protected:
    PortPanelTest() {
        sim::HubModel& model = linked.hub.model();
        sim::SystemSettings system = model.system();
        system.power_management_off = true;  // the bypass flags all go back
        model.set_system(system);
        // A class 3 device drawing 6500 mW is attached to port 0.
        model.attach_device(0, {.pd_class = 3, .draw_mw = 6500});
        model.set_port_enabled(9, false);
        model.set_port_enabled(12, false);
        model.set_port_priority(17, sim::Priority::critical);
        model.set_port_priority(2, sim::Priority::high);
        model.set_port_power_limit_mw(17, 40000);  // above 32767
        model.set_port_description(17, "Camera 17");
        model.set_port_legacy_detection(4, true);
        sim::PortSettings bypass = model.port_settings(6);
        bypass.bypass_detection = bypass.bypass_classification = bypass.bypass_powerup = true;
        model.set_port_settings(6, bypass);
    }
    // Reads all portCount port settings straight from the model, so results are compared against
    // the hub itself and not the panel.
    std::vector<sim::PortSettings> hub_ports() {
        std::vector<sim::PortSettings> ports;
        for (int p = 0; p < portCount; ++p) ports.push_back(linked.hub.model().port_settings(p));
        return ports;
    }
    // Scripts KeyInDialog: "Edit", type `text`, "Save".
    void key_in(const std::string& text) {
        // The text is captured by value so it is still there when the modal opens later. Command1
        // is clicked twice, first as Edit and then as Save.
        linked.rig.host.on_modal("KeyInDialog", [this, text] {
            console.key_in_dialog.Command1.click();
            console.key_in_dialog.Text1.set_text(text);
            console.key_in_dialog.Command1.click();
        });
    }

    LinkedConsole linked;
    Console& console = linked.console;
    LinkState& state = linked.state;
    MainForm& form = linked.form;
};

TEST_F(PortPanelTest, AllPortsThenSendWritesEveryPortBackWithItsOwnSettingsAndOneSystemWrite) {
    linked.link();
    std::vector<sim::PortSettings> expected = hub_ports();
    // After a send, only the enabled flag may differ from what the hub held.
    for (auto& port : expected) port.enabled = true;

    form.sel_24_ports_enable.click();
    for (std::size_t p = 0; p < portCount; ++p) EXPECT_TRUE(form.PORT_SYS_MGMNT_2[p].checked()) << p;
    // Ticking the all-ports box changes only the panel; nothing is sent until TX_PRT_CTRL.
    EXPECT_TRUE(linked.frames().empty());

    std::vector<int> progress;
    // Records the bar's value each time it changes, to trace the batch's steps.
    console.process_form.ProgressBar1.add_listener(
        [&] { progress.push_back(console.process_form.ProgressBar1.value()); });
    form.TX_PRT_CTRL.click();

    const auto sent = linked.frames();
    const auto port_writes = LinkedConsole::of_code(sent, 0x03);
    // There is one 19-byte port write per port, in port order, with the zero-based port index in
    // byte 1.
    ASSERT_EQ(port_writes.size(), 24U);
    for (std::size_t p = 0; p < portCount; ++p) {
        ASSERT_EQ(port_writes[p].size(), 19U);
        EXPECT_EQ(port_writes[p][1], p);
    }
    // Port 18: priority "Critical", enabled, limit 40000 (9C 40) bit for bit, its description.
    EXPECT_EQ(Bytes(port_writes[17].begin() + 2, port_writes[17].begin() + 17),
              (Bytes{0x3F, 0x41, 0x9C, 0x40, 0x07, 'C', 'a', 'm', 'e', 'r', 'a', ' ', '1', '7', ' '}));
    // The 24 port writes are followed by exactly one system write.
    EXPECT_EQ(LinkedConsole::of_code(sent, 0x02).size(), 1U);
    // Every other per-port field, including the bypass flags and the limit above 32767, comes back
    // unchanged.
    EXPECT_EQ(hub_ports(), expected);
    EXPECT_TRUE(linked.hub.model().all_ports_enabled());

    EXPECT_EQ(progress, (std::vector<int>{10, 20, 24}));
    EXPECT_FALSE(console.process_form.visible());
    EXPECT_TRUE(form.TX_PRT_CTRL.enabled());
    // The send ends with the link left in single-shot mode.
    EXPECT_TRUE(state.serial_link.single_shot());
}

TEST_F(PortPanelTest, CommandsAreLockedWhileSendPortControlRuns) {
    linked.link();
    bool locked_during = false;
    // Samples whether the commands are locked while the progress bar moves.
    console.process_form.ProgressBar1.add_listener([&] {
        locked_during = !form.TX_PRT_CTRL.enabled() && !form.Command1[0].enabled() && !form.Reset_GUI.enabled();
    });
    form.TX_PRT_CTRL.click();
    EXPECT_TRUE(locked_during);
    // The commands are unlocked again after the send.
    EXPECT_TRUE(form.Command1[0].enabled());
}

TEST_F(PortPanelTest, DescriptionEditWritesAllPortsWithOnlyThatDescriptionChanged) {
    linked.link();
    std::vector<sim::PortSettings> expected = hub_ports();
    // The hub stores the description padded with blanks to 10 characters.
    expected[5].description = "Lab       ";
    form.LinkTimer.set_enabled(true);
    key_in("Lab");
    // A cancelled edit before this one, and a request the hub never answered:
    // saving clears the one, the edit frees the link from the other.
    DialogStateWriter(state.dialogs).set_cancelled(true);
    SerialLinkWriter(state.serial_link).hold();
    const auto start = linked.rig.loop.now();

    form.Command1[5].click();
    // The click returns in under 3 seconds, so the held request's reply is not waited for.
    EXPECT_LT(linked.rig.loop.now() - start, 3 * second);  // no wait for the lost reply
    EXPECT_EQ(console.key_in_dialog.caption(), "Please Enter Port Description.");
    // The panel shows the text as typed, without the padding.
    EXPECT_EQ(form.Port_Description[5].text(), "Lab");
    EXPECT_FALSE(state.link_watch_paused);
    linked.rig.loop.run_for(second);

    const auto sent = linked.frames();
    ASSERT_GE(sent.size(), 25U);
    EXPECT_EQ(sent[0], (Bytes{0x04, 0x00, 0x04}));  // single shot: no sweep from its reply
    // The 24 frames after the first one are the port writes, one per port in order.
    for (std::uint8_t p = 0; p < portCount; ++p) EXPECT_EQ(sent[1U + p][1], p);
    EXPECT_EQ(LinkedConsole::of_code(sent, 0x03).size(), 24U);
    EXPECT_EQ(hub_ports(), expected);
}

// Three ways an edit can end without a change. Each one must send neither port nor system writes,
// leave the description as it was and leave supervision running.
TEST_F(PortPanelTest, UnchangedOrCancelledEditSendsNothingAndResumesSupervision) {
    struct Case {
        const char* what;
        std::function<void(Console&)> operate;
    };
    const std::vector<Case> cases{
        {"same text saved",
         [](Console& c) {
             c.key_in_dialog.Command1.click();
             c.key_in_dialog.Text1.set_text(c.main.Port_Description[2].text());
             c.key_in_dialog.Command1.click();
         }},
        {"closed after Edit",
         [](Console& c) {
             c.key_in_dialog.Command1.click();
             c.key_in_dialog.Text1.set_text("Other");
             c.key_in_dialog.close();
         }},
        {"closed at once", [](Console& c) { c.key_in_dialog.close(); }},
    };
    linked.link();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string before = form.Port_Description[2].text();
        linked.rig.host.on_modal("KeyInDialog", [this, &test] { test.operate(console); });
        form.Command1[2].click();
        EXPECT_FALSE(state.link_watch_paused);
        // Three seconds gives any delayed write time to appear among the frames.
        linked.rig.loop.run_for(3 * second);
        const auto sent = linked.frames();
        EXPECT_TRUE(LinkedConsole::of_code(sent, 0x03).empty());
        EXPECT_TRUE(LinkedConsole::of_code(sent, 0x02).empty());
        EXPECT_EQ(form.Port_Description[2].text(), before);
        EXPECT_TRUE(form.LinkTimer.enabled());  // the polls' chunks re-arm it
    }
}

// No link is needed. The box sets or clears all 24 per-port legacy boxes and shows or hides the
// label with them.
TEST_F(PortPanelTest, LegacyDetectionFollowsTheBoxAndItsLabel) {
    form.Detect_Legacy.click();
    for (std::size_t p = 0; p < portCount; ++p) EXPECT_TRUE(form.DETECT_LEGACY_1[p].checked()) << p;
    EXPECT_TRUE(form.Legacy_Label.visible());
    form.Detect_Legacy.click();
    for (std::size_t p = 0; p < portCount; ++p) EXPECT_FALSE(form.DETECT_LEGACY_1[p].checked()) << p;
    EXPECT_FALSE(form.Legacy_Label.visible());
}

TEST_F(PortPanelTest, DetectLegacyThenSendSetsBitFiveOnTheHub) {
    linked.link();
    form.Detect_Legacy.click();
    form.TX_PRT_CTRL.click();
    // After a send, every port on the hub has legacy detection on, including the ports where it
    // was off before.
    for (int p = 0; p < portCount; ++p) EXPECT_TRUE(linked.hub.model().port_legacy_detection(p)) << p;
}

}  // namespace
}  // namespace talvern

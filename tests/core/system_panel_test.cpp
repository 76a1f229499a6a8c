/*
 * Drives the system settings panel of a LinkedConsole against a simulated hub and checks both the
 * frames the console sends and what the form shows afterwards. Each fixture test calls link()
 * first, then changes the hub model so reloaded values can be told apart from stale ones, clicks a
 * control and runs the rig's event loop for simulated time. frames() returns only the frames sent
 * since its previous call, which the later emptiness checks rely on, and of_code filters them by
 * their first byte. The last two tests cover the port-count key filter and the power-management
 * toggle, and neither needs a link.
 */
#include "core/panels/system_panel.h"

#include <gtest/gtest.h>

#include "core/serial/serial_link_writer.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::second;

// Seeds the hub with a port 3 description and a system name before any test links, so a reload
// shows values that differ from the factory ones.
class SystemPanelTest : public ::testing::Test {
protected:
    SystemPanelTest() {
        linked.hub.model().set_port_description(3, "Door");
        linked.hub.model().set_system_name("Rack-A");
    }
    // True when any frame equals the given one byte for byte; order and repeats do not matter.
    bool sent(const std::vector<Bytes>& frames, const Bytes& frame) {
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }

    // Declared before the three references so it is fully built when they bind into it; moving it
    // below them would bind them to an object not yet constructed.
    LinkedConsole linked;
    Console& console = linked.console;
    LinkState& state = linked.state;
    MainForm& form = linked.form;
};

TEST_F(SystemPanelTest, UpdateSystemSendsOneSystemReadAndKeepsTheSettingsFields) {
    linked.link();
    // Changed on the hub after the link loaded its settings, so the final checks show that Update
    // System does not reload them.
    linked.hub.model().set_system_name("Elsewhere");
    sim::SystemSettings system = linked.hub.model().system();
    system.limit_both_supplies = 999;
    linked.hub.model().set_system(system);
    const std::string limit = form.POWER_LIMIT_WITH_BOTH_SUPPLIES.text();

    form.Update_All.click();
    // Read straight after the click, before any loop time passes.
    EXPECT_FALSE(state.link_watch_paused);
    linked.rig.loop.run_for(second);
    const auto frames = linked.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], (Bytes{0x04, 0x00, 0x04}));
    EXPECT_EQ(LinkedConsole::of_code(frames, 0x04).size(), 1U);
    EXPECT_EQ(LinkedConsole::of_code(frames, 0x05).size(), 24U);  // the sweep still runs
    // The name field keeps "Rack-A" padded to ten characters; the hub's "Elsewhere" never reaches
    // it.
    EXPECT_EQ(form.System_Name.text(), "Rack-A    ");
    EXPECT_EQ(form.POWER_LIMIT_WITH_BOTH_SUPPLIES.text(), limit);
}

TEST_F(SystemPanelTest, UncheckingAutoRefreshStopsThePollAndFreesABusyLink) {
    linked.link();
    // Without polls the hub falls silent: no disconnect dialog here.
    form.LinkTimer.set_enabled(false);
    // Pausing the watch and holding the writer leaves the link busy when auto-refresh is switched
    // off; the click has to release it.
    state.link_watch_paused = true;
    SerialLinkWriter(state.serial_link).hold();
    form.Interval_Update.click();
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_FALSE(state.serial_link.busy());
    // Six seconds with the poll stopped and the link timer off: not one frame goes out.
    linked.rig.loop.run_for(6 * second);
    EXPECT_TRUE(linked.frames().empty());

    form.Interval_Update.click();
    EXPECT_TRUE(form.Timer1.enabled());
    // Switched back on, exactly one system read goes out within 2.1 seconds.
    linked.rig.loop.run_for(2 * second + second / 10);
    EXPECT_EQ(LinkedConsole::of_code(linked.frames(), 0x04).size(), 1U);
}

TEST_F(SystemPanelTest, SystemResetSendsTheResetFrameReopensAndReloadsEverySetting) {
    linked.link();
    // What the hub will come back with: its saved settings.
    linked.hub.model().set_port_description(3, "After");
    linked.hub.model().set_port_enabled(7, false);
    linked.hub.model().set_system_name("Reset-B");
    // Saved to flash so that the reset brings these back: the new description, port 7 disabled and
    // the new name.
    linked.hub.model().save_to_flash();
    // Form edits made before the reset: a port count of 16 and both checkboxes ticked, which the
    // reset must clear.
    form.SYS_PORT_CNT.set_text("16");
    form.sel_24_ports_enable.click();
    form.Detect_Legacy.click();

    int port_count_taken = 0;
    // Records the console's port count at the moment the hub receives a frame whose first byte is
    // 0x01, the reset.
    linked.hub.responder().set_trace([&](const sim::TraceEntry& entry) {
        if (entry.kind == sim::TraceEntry::Kind::received && !entry.bytes.empty() && entry.bytes[0] == 0x01)
            port_count_taken = state.system_port_count;
    });
    // When the click returns, both checkboxes are already clear and the progress window is not
    // showing.
    form.TX_SYS_CTRL.click();
    EXPECT_EQ(port_count_taken, 16);  // when the reset went out; the reloaded settings say 24 again
    EXPECT_FALSE(form.sel_24_ports_enable.checked());
    EXPECT_FALSE(form.Detect_Legacy.checked());
    EXPECT_FALSE(console.process_form.visible());
    // Three seconds give the reopened link time to reload every system and port setting from the
    // hub.
    linked.rig.loop.run_for(3 * second);

    const auto frames = linked.frames();
    EXPECT_EQ(LinkedConsole::of_code(frames, 0x01),
              (std::vector<Bytes>{{0x01, 0x52, 0x45, 0x53, 0x45, 0x54, 0x01, 0x84}}));
    EXPECT_EQ(form.System_Name.text(), "Reset-B   ");
    EXPECT_EQ(form.Port_Description[3].text(), "After     ");
    // Port 7 comes back disabled while port 6 stays enabled, so the reload is applied port by
    // port.
    EXPECT_FALSE(form.PORT_SYS_MGMNT_2[7].checked());
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[6].checked());
    EXPECT_EQ(form.SYSTEM_STATUS.caption(), std::to_string(linked.hub.model().status_code()));
    // The watch and the link timer resume, and no message was shown to the operator.
    EXPECT_FALSE(state.link_watch_paused);
    EXPECT_TRUE(form.LinkTimer.enabled());
    EXPECT_TRUE(linked.rig.host.messages().empty());
}

// Each case gets its own LinkedConsole so messages and the port count do not carry over; every
// case starts from the 24 ports the hub reports.
TEST(SystemResetPortCount, AnEmptyOrUnreadableCountKeepsTheLastOneAndSaysWhy) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "\"Ports In System\" is empty, so the unit keeps 24 ports."},
        {"99999999999",
         "\"Ports In System\" holds \"99999999999\", which does not parse as a number, so the unit keeps 24 ports."},
        {"16 ports",
         "\"Ports In System\" holds \"16 ports\", which does not parse as a number, so the unit keeps 24 "
         "ports."},
    };
    for (const auto& c : cases) {
        LinkedConsole linked;
        linked.link();
        linked.form.SYS_PORT_CNT.set_text(c.text);
        linked.form.TX_SYS_CTRL.click();
        // Rejected text leaves the count at 24, and the message quotes the field and its text;
        // "99999999999" is all digits yet is refused like "16 ports".
        EXPECT_EQ(linked.state.system_port_count, 24) << c.text;
        ASSERT_EQ(linked.rig.host.messages().size(), 1U) << c.text;
        EXPECT_EQ(linked.rig.host.messages()[0].text, c.message);
        EXPECT_EQ(LinkedConsole::of_code(linked.frames(), 0x01).size(), 1U) << c.text;  // the reset still goes out
    }
}

TEST_F(SystemPanelTest, RestoreDefaultsShowsResetGuiForTenSecondsThenReloads) {
    linked.link();
    form.sel_24_ports_enable.click();
    std::vector<std::string> status;
    // Three snapshots of the status caption at 1, 5 and 9 seconds; they are already filled when
    // the click returns, so Restore Defaults runs the loop through its ten-second wait before
    // returning.
    for (int s : {1, 5, 9}) linked.rig.loop.post(s * second, [&] { status.push_back(form.SYSTEM_STATUS.caption()); });

    form.Restore_Default_Button.click();
    EXPECT_EQ(status, (std::vector<std::string>{"Reset GUI", "Reset GUI", "Reset GUI"}));
    linked.rig.loop.run_for(2 * second);
    const auto frames = linked.frames();
    // The restore command goes first; after the reload, port 3's description is ten blanks, the
    // name is the factory one and the all-ports box is clear.
    EXPECT_EQ(frames[0], (Bytes{0x09, 0x54, 0x00, 0x5D}));
    EXPECT_EQ(form.Port_Description[3].text(), "          ");
    EXPECT_EQ(form.System_Name.text(), sim::HubModel::factory_system().name);
    EXPECT_FALSE(form.sel_24_ports_enable.checked());
    EXPECT_FALSE(state.link_watch_paused);
    EXPECT_TRUE(form.TX_SYS_CTRL.enabled());  // the wait locks nothing
}

TEST_F(SystemPanelTest, RestoreDefaultsOnAPortThatWillNotReopenLeavesTheLinkIdle) {
    linked.link();
    // The rig refuses the single reopen after the restore with "Device busy", and that text
    // reaches the operator in one message.
    linked.rig.serial.refuse_open(1, portOpenFailed, "Device busy");
    form.Restore_Default_Button.click();
    ASSERT_EQ(linked.rig.host.messages().size(), 1U);
    EXPECT_NE(linked.rig.host.messages()[0].text.find("Device busy"), std::string::npos);
    EXPECT_EQ(linked.frames().at(0), (Bytes{0x09, 0x54, 0x00, 0x5D}));  // polls may follow in the 10 s

    // Log length before the next five seconds, to show that nothing is logged in them.
    const int log_lines = form.DebugLog.list_count();
    linked.rig.loop.run_for(5 * second);
    EXPECT_EQ(form.DebugLog.list_count(), log_lines);  // no request logged that never went out
    // The link stays idle: no frames, not busy, no queued system read and the poll timer stopped.
    EXPECT_TRUE(linked.frames().empty());
    EXPECT_FALSE(state.serial_link.busy());
    EXPECT_FALSE(state.serial_link.pending(Request::system_read));
    EXPECT_FALSE(form.Timer1.enabled());
}

TEST_F(SystemPanelTest, FlashSaveSendsTheSaveFrameUnderProgress) {
    linked.link();
    linked.hub.model().set_port_description(2, "Saved");
    std::vector<int> progress;
    // Records each change of the progress bar; the click blocks, so the whole sequence 5, 10, 18,
    // 24 is present when it returns.
    console.process_form.ProgressBar1.add_listener(
        [&] { progress.push_back(console.process_form.ProgressBar1.value()); });
    const auto start = linked.rig.loop.now();

    form.Flash_Button.click();
    EXPECT_EQ(progress, (std::vector<int>{5, 10, 18, 24}));
    // The save holds the click for at least nine seconds of loop time.
    EXPECT_GE(linked.rig.loop.now() - start, 9 * second);
    EXPECT_TRUE(sent(linked.frames(), {0x09, 0x53, 0x00, 0x5C}));
    // After a model reset the description still reads "Saved", so the save frame wrote it to the
    // hub's flash.
    linked.hub.model().reset();
    EXPECT_EQ(linked.hub.model().port_description(2), "Saved     ");
    EXPECT_FALSE(state.link_watch_paused);
    EXPECT_TRUE(form.Flash_Button.enabled());
}

TEST_F(SystemPanelTest, NameEditSendsASystemReadThenASystemWriteWithTheLoadedLimits) {
    linked.link();
    // Answers the name dialog when it opens modally: Command1 is clicked once before "Rack-B" is
    // typed and once after.
    linked.rig.host.on_modal("KeyInDialog", [this] {
        console.key_in_dialog.Command1.click();
        console.key_in_dialog.Text1.set_text("Rack-B");
        console.key_in_dialog.Command1.click();
    });
    const sim::SystemSettings before = linked.hub.model().system();
    form.Command2.click();
    EXPECT_EQ(console.key_in_dialog.caption(), "Please Enter System Name/ID.");
    linked.rig.loop.run_for(second);

    const auto frames = linked.frames();
    ASSERT_GE(frames.size(), 2U);
    // A system read goes first so that the write can carry the hub's current limits; the 20-byte
    // write starts with 0x02 and holds the both-supplies limit big-endian in bytes 2 and 3.
    EXPECT_EQ(frames[0], (Bytes{0x04, 0x00, 0x04}));
    ASSERT_EQ(frames[1].size(), 20U);
    EXPECT_EQ(frames[1][0], 0x02);
    EXPECT_EQ(frames[1][2] * 256 + frames[1][3], before.limit_both_supplies);
    // Only the name changes on the hub, padded to ten characters; every other setting matches what
    // was read.
    sim::SystemSettings expected = before;
    expected.name = "Rack-B    ";
    EXPECT_EQ(linked.hub.model().system(), expected);
}

TEST_F(SystemPanelTest, PortCountTakesOnlyDigitsAndEditingKeys) {
    // Digits, 8 (backspace) and 127 (delete) are accepted; letters, signs, space and 13 (carriage
    // return) are rejected.
    for (int key : std::vector<int>{'0', '5', '9', 8, 127}) EXPECT_TRUE(form.SYS_PORT_CNT.key_press(key)) << key;
    for (int key : std::vector<int>{'a', 'Z', '-', ' ', '.', '/', ':', 13})
        EXPECT_FALSE(form.SYS_PORT_CNT.key_press(key)) << key;
}

TEST_F(SystemPanelTest, PowerManagementOffSwapsWhichSettingsAreEditable) {
    // No link is needed. Checking the box disables and unchecks knock-off, disables the supply-2
    // and per-port limits, and enables the bypass boxes; unchecking it reverses all of that and
    // checks knock-off again. Indices 23, 0 and 11 sample the port arrays.
    form.POWER_MANAGEMENT_OFF.set_value(vbChecked);
    EXPECT_FALSE(form.PORT_KNOCKOFF_ENABLE.enabled());
    EXPECT_FALSE(form.PORT_KNOCKOFF_ENABLE.checked());
    EXPECT_FALSE(form.POWER_LIMIT_WITH_SUPPLY_2.enabled());
    EXPECT_TRUE(form.BYPASS_CLASSIFICATION[23].enabled());
    EXPECT_TRUE(form.BYPASS_POWERUP[0].enabled());
    EXPECT_FALSE(form.PORT_PWR_LMT[11].enabled());

    form.POWER_MANAGEMENT_OFF.set_value(vbUnchecked);
    EXPECT_TRUE(form.PORT_KNOCKOFF_ENABLE.enabled());
    EXPECT_TRUE(form.PORT_KNOCKOFF_ENABLE.checked());
    EXPECT_TRUE(form.POWER_LIMIT_WITH_BOTH_SUPPLIES.enabled());
    EXPECT_FALSE(form.BYPASS_CLASSIFICATION[23].enabled());
    EXPECT_FALSE(form.BYPASS_POWERUP[0].enabled());
    EXPECT_TRUE(form.PORT_PWR_LMT[11].enabled());
}

}  // namespace
}  // namespace talvern

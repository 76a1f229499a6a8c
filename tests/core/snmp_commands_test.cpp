/*
 * Checks that, with the connection type and link mode both on SNMP, the console's commands only
 * queue an action code in state.snmp and send nothing on either link. Modal dialogs are scripted
 * through the host's on_modal hook before the button that opens them is clicked, so the script
 * runs inside that click. Each test then reads the queued action, the padded form fields, and the
 * progress and wait forms the command left behind.
 */
#include <gtest/gtest.h>

#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;

// On the SNMP link the commands only queue an action code for the polling cycle.
class SnmpCommandsTest : public ::testing::Test {
protected:
    // Sets both the chosen connection and the live link mode to SNMP. With this setup the tests
    // expect no serial frame and no SNMP send.
    SnmpCommandsTest() {
        state.connection_type = LinkType::snmp;
        state.link_mode = LinkType::snmp;
    }
    // Scripts PortDialog: "Edit", type `text`, "Save".
    void port_dialog(const std::string& text) {
        // The host keeps this handler and runs it inside the click that opens PortDialog, so it
        // must be set before that click.
        linked.rig.host.on_modal("PortDialog", [this, text] {
            console.port_dialog.Command1.click();
            console.port_dialog.Text1.set_text(text);
            console.port_dialog.Command1.click();
        });
    }
    // Besides the pending code, requires that neither a serial frame nor an SNMP request left
    // during the command.
    void expect_queued(SnmpAction action) {
        EXPECT_TRUE(state.snmp.action_pending());
        EXPECT_EQ(state.snmp.action(), action);
        EXPECT_TRUE(linked.frames().empty());
        EXPECT_EQ(linked.rig.snmp.sends, 0);
    }

    LinkedConsole linked;
    Console& console = linked.console;
    LinkState& state = linked.state;
    MainForm& form = linked.form;
};

TEST_F(SnmpCommandsTest, UnitActionsQueueTheirCodes) {
    const std::vector<std::pair<Button*, SnmpAction>> cases{
        {&form.TX_SYS_CTRL, SnmpAction::unit_reset},
        {&form.Restore_Default_Button, SnmpAction::factory_defaults},
        {&form.Flash_Button, SnmpAction::save_configuration}};
    // drop_action clears the previous case's code, and the box is checked again so each case shows
    // whether its own command clears it.
    for (const auto& [button, action] : cases) {
        SCOPED_TRACE(button->name());
        state.snmp.drop_action();
        form.sel_24_ports_enable.set_value(vbChecked);
        const auto start = linked.rig.loop.now();
        button->click();
        expect_queued(action);
        EXPECT_EQ(linked.rig.loop.now(), start);  // no wait on this link
        // Only the unit reset unchecks the all-ports box; the defaults and flash commands leave it
        // checked.
        EXPECT_EQ(form.sel_24_ports_enable.checked(), action != SnmpAction::unit_reset);
    }
    // None of the commands changes the status caption, which still reads No Connection.
    EXPECT_EQ(form.SYSTEM_STATUS.caption(), "No Connection");
}

TEST_F(SnmpCommandsTest, NameEditPadsTheNameAndQueuesItsWrite) {
    port_dialog("Lab");
    form.Command2.click();
    EXPECT_EQ(console.port_dialog.Frame1.caption(), "Please Enter System Name/ID. Max.10 Char.");
    // The three typed characters are padded with spaces to the ten the dialog caption allows.
    EXPECT_EQ(form.System_Name.text(), "Lab       ");
    expect_queued(SnmpAction::system_name);
}

TEST_F(SnmpCommandsTest, DescriptionEditPadsToTenAndQueuesItsWriteForItsPort) {
    port_dialog("Cam");
    form.Command1[6].click();
    EXPECT_EQ(console.port_dialog.Frame1.caption(), "Please Enter Port Description Max.10 Char.");
    EXPECT_EQ(form.Port_Description[6].text(), "Cam       ");
    EXPECT_EQ(state.snmp.description_port(), 6);
    expect_queued(SnmpAction::port_description);
}

TEST_F(SnmpCommandsTest, ClosedDialogQueuesNothing) {
    // Case 0 edits port 2's description and case 1 the system name. Closing the dialog instead of
    // saving must leave both fields empty and mark the dialogs cancelled.
    for (int edit : {0, 1}) {
        linked.rig.host.on_modal("PortDialog", [this] {
            console.port_dialog.Command1.click();
            console.port_dialog.Text1.set_text("Other");
            console.port_dialog.close();
        });
        if (edit == 0)
            form.Command1[2].click();
        else
            form.Command2.click();
        EXPECT_FALSE(state.snmp.action_pending()) << edit;
        EXPECT_TRUE(state.dialogs.cancelled());
        EXPECT_EQ(form.Port_Description[2].text(), "");
        EXPECT_EQ(form.System_Name.text(), "");
    }
}

TEST_F(SnmpCommandsTest, SendPortControlQueuesByTheBoxesOfTheUnitsPorts) {
    struct Case {
        int port_count;
        int checked_up_to;  // ports 0..checked_up_to-1 checked, the rest clear
        SnmpAction action;
    };
    // Only the unit's ports are weighed. With 8 ports and the first 8 checked the action is
    // enable_all, though boxes 8 onward are clear. With 0 ports the 12 checked boxes count for
    // nothing, giving disable_all. 48 ports with the first 24 checked still gives enable_all.
    for (const Case& test : std::vector<Case>{{24, 24, SnmpAction::enable_all},
                                              {24, 0, SnmpAction::disable_all},
                                              {24, 5, SnmpAction::port_enables},
                                              {8, 8, SnmpAction::enable_all},
                                              {8, 0, SnmpAction::disable_all},
                                              {8, 3, SnmpAction::port_enables},
                                              {0, 12, SnmpAction::disable_all},
                                              {48, 24, SnmpAction::enable_all}}) {
        SCOPED_TRACE(std::to_string(test.port_count) + "/" + std::to_string(test.checked_up_to));
        state.system_port_count = test.port_count;
        for (int p = 0; p < portCount; ++p)
            form.PORT_SYS_MGMNT_2[static_cast<std::size_t>(p)].set_value(p < test.checked_up_to ? vbChecked
                                                                                                : vbUnchecked);
        // The bar is set to 5 and the button re-enabled, so each case shows that the click resets
        // the bar to 0 and disables the button again.
        console.process_form.ProgressBar1.set_value(5);
        form.TX_PRT_CTRL.set_enabled(true);
        form.TX_PRT_CTRL.click();
        expect_queued(test.action);
        EXPECT_FALSE(state.snmp.batch_active());  // the cycle starts the batch
        EXPECT_TRUE(console.process_form.visible());
        EXPECT_EQ(console.process_form.ProgressBar1.value(), 0);
        EXPECT_FALSE(form.TX_PRT_CTRL.enabled());
        EXPECT_FALSE(form.sw_download_button.enabled());
    }
}

// On this link Update System opens no modal form and sends nothing. It only shows the waiting form
// and arms the countdown.
TEST_F(SnmpCommandsTest, UpdateSystemShowsTheTenSecondCountdownWithoutWaiting) {
    form.Update_All.click();
    EXPECT_TRUE(console.waiting.visible());
    EXPECT_EQ(console.waiting.Label1.caption(), "Please Wait 10 sec.");
    EXPECT_EQ(console.waiting.Text1.text(), "10 Sec.");
    EXPECT_EQ(state.countdown.ticks_left(), 11);
    EXPECT_TRUE(linked.rig.host.modal_forms().empty());
    EXPECT_TRUE(linked.frames().empty());
}

}  // namespace
}  // namespace talvern

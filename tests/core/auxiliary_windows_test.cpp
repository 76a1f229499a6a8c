/*
 * Drives the console's auxiliary windows (command lock, countdown, progress, reset and about)
 * through a LinkedConsole. A LinkedConsole binds a console, its link state and main form to a
 * simulated rig with a virtual event loop. Each test sets up state directly, either through the
 * connection type, SnmpSessionWriter or SerialLinkWriter. It then calls the window functions or
 * clicks controls and advances virtual time with run_for. Modal calls return only once the loop
 * has run them to their end, so the virtual time that passes during a call measures how long the
 * window stayed up.
 */
#include <gtest/gtest.h>

#include "core/auxiliary/command_lock.h"
#include "core/auxiliary/countdown.h"
#include "core/auxiliary/progress.h"
#include "core/auxiliary/reset_gui.h"
#include "core/serial/serial_link_writer.h"
#include "core/snmp/snmp_session_writer.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::second;

// Lists the operator commands that lock_controls must disable: eleven single controls plus
// Command1, Port_Description and PORT_SYS_MGMNT_2 for each of the portCount ports.
std::vector<Control*> locked_commands(MainForm& form) {
    std::vector<Control*> controls{
        &form.TX_SYS_CTRL,        &form.Reset_GUI,           &form.Update_All,         &form.Command2,
        &form.sw_download_button, &form.button_bsl_entr_cmd, &form.Flash_Button,       &form.Restore_Default_Button,
        &form.TX_PRT_CTRL,        &form.Detect_Legacy,       &form.sel_24_ports_enable};
    for (std::size_t p = 0; p < portCount; ++p) {
        controls.push_back(&form.Command1[p]);
        controls.push_back(&form.Port_Description[p]);
        controls.push_back(&form.PORT_SYS_MGMNT_2[p]);
    }
    return controls;
}

// The three references are initialised from linked, so linked must stay declared before them.
class AuxiliaryWindowsTest : public ::testing::Test {
protected:
    LinkedConsole linked;
    Console& console = linked.console;
    LinkState& state = linked.state;
    MainForm& form = linked.form;
};

// Runs once per link type. Locking disables every listed command but leaves Reset_GUI visible and
// SYS_PORT_CNT enabled. Unlocking re-enables everything except the two download buttons, which
// come back only on the serial link.
TEST_F(AuxiliaryWindowsTest, LockDisablesEveryCommandAndUnlockGivesDownloadOnlyToSerial) {
    for (LinkType connection : {LinkType::serial, LinkType::snmp}) {
        SCOPED_TRACE(static_cast<int>(connection));
        state.connection_type = connection;
        // Sets all 31 port matches before locking, so the later check can show that
        // unlock_controls clears the matches below portCount and keeps those at or above it.
        for (std::size_t p = 0; p < 31; ++p) SnmpSessionWriter(state.snmp).set_port_match(p, true);
        lock_controls(console);
        for (Control* control : locked_commands(form)) EXPECT_FALSE(control->enabled()) << control->name();
        EXPECT_TRUE(form.Reset_GUI.visible());
        EXPECT_TRUE(form.SYS_PORT_CNT.enabled());  // not an operator command

        unlock_controls(console);
        for (Control* control : locked_commands(form)) {
            const bool download = control == &form.sw_download_button || control == &form.button_bsl_entr_cmd;
            EXPECT_EQ(control->enabled(), !download || connection == LinkType::serial) << control->name();
        }
        for (int p = 0; p < 31; ++p)
            EXPECT_EQ(state.snmp.port_matches()[static_cast<std::size_t>(p)], p >= portCount) << p;
    }
}

// A 5-second countdown takes six one-second ticks. The text reads "5 Sec." before the first tick
// and still reads "5 Sec." after it. It then falls to "0 Sec." on the sixth tick, when the window
// hides and its timer stops.
TEST_F(AuxiliaryWindowsTest, CountdownShowsEachSecondAndClosesAfterSixTicks) {
    show_countdown(console, "Please Wait 5 sec.", 5, CountdownShow::modeless);
    std::vector<std::string> shown{console.waiting.Text1.text()};
    for (int tick = 1; tick <= 6; ++tick) {
        EXPECT_TRUE(console.waiting.visible()) << tick;
        linked.rig.loop.run_for(second);
        shown.push_back(console.waiting.Text1.text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5 Sec.", "5 Sec.", "4 Sec.", "3 Sec.", "2 Sec.", "1 Sec.", "0 Sec."}));
    EXPECT_FALSE(console.waiting.visible());
    EXPECT_FALSE(console.waiting.WaitingTimer.enabled());
    EXPECT_EQ(console.waiting.Label1.caption(), "Please Wait 5 sec.");
    EXPECT_EQ(console.waiting.caption(), "Talvern GUI");
    EXPECT_FALSE(console.waiting.has_close_box());
}

// The modal call blocks for the whole countdown, so exactly 6 s of virtual time pass inside it,
// which is one second per tick for 5 + 1 ticks.
TEST_F(AuxiliaryWindowsTest, ModalCountdownReturnsWhenItCloses) {
    const auto start = linked.rig.loop.now();
    show_countdown(console, "Please Wait 5 sec.", 5, CountdownShow::modal);
    EXPECT_EQ(linked.rig.loop.now() - start, 6 * second);
    EXPECT_FALSE(console.waiting.visible());
    EXPECT_EQ(console.waiting.Text1.text(), "0 Sec.");
    EXPECT_EQ(linked.rig.host.modal_forms().back(), "Waiting");
}

// A modal countdown asked for while a modeless one still shows starts over with its own label and
// seconds. It does not inherit the old countdown's remaining ticks. In the second case a 10-second
// countdown runs 11 ticks and so closes at 11 s; after 10⅓ s it is still visible, which the ASSERT
// requires.
TEST_F(AuxiliaryWindowsTest, ModalCountdownOverAShowingOneWaitsItsFullTime) {
    struct Showing {
        const char* caption;
        int seconds;
        testing::Micros shown_for;  // before the modal countdown is asked for
    };
    std::vector<std::string> texts;
    // The listener records each text that Text1 takes. It is cleared before the modal call, so
    // only the modal run's sequence is compared.
    console.waiting.Text1.add_listener([&] { texts.push_back(console.waiting.Text1.text()); });
    for (const Showing& showing : {Showing{"Successful !! Please Wait 15 sec.", 15, 2 * second + second / 2},
                                   Showing{"Please Wait 10 sec.", 10, 10 * second + second / 3}}) {
        SCOPED_TRACE(showing.caption);
        show_countdown(console, showing.caption, showing.seconds, CountdownShow::modeless);
        linked.rig.loop.run_for(showing.shown_for);
        ASSERT_TRUE(console.waiting.visible());
        texts.clear();
        const auto start = linked.rig.loop.now();
        show_countdown(console, "Please Wait 5 sec.", 5, CountdownShow::modal);
        EXPECT_EQ(linked.rig.loop.now() - start, 6 * second);
        EXPECT_EQ(texts, (std::vector<std::string>{"5 Sec.", "4 Sec.", "3 Sec.", "2 Sec.", "1 Sec.", "0 Sec."}));
        EXPECT_EQ(console.waiting.Label1.caption(), "Please Wait 5 sec.");
        EXPECT_FALSE(console.waiting.visible());
        EXPECT_FALSE(console.waiting.WaitingTimer.enabled());
    }
}

// The hub is detached while a download countdown shows. The disconnect dialog must appear within 4
// s, and its Command1 is clicked as soon as it does. TX_SYS_CTRL must then come back exactly 6 s
// after that click, the length of a 5-second countdown's six ticks.
TEST_F(AuxiliaryWindowsTest, ContinueWaitsFiveSecondsWhileTheDownloadCountdownShows) {
    linked.link();
    show_countdown(console, "Successful !! Please Wait 15 sec.", 15, CountdownShow::modeless);
    linked.rig.serial.attach(1, nullptr);  // the hub falls silent
    testing::Micros continued = 0;
    testing::Micros given_back = 0;
    // Records only the first moment TX_SYS_CTRL turns enabled after the continue click; later
    // changes are ignored.
    form.TX_SYS_CTRL.add_listener([&] {
        if (continued > 0 && given_back == 0 && form.TX_SYS_CTRL.enabled()) given_back = linked.rig.loop.now();
    });
    linked.rig.host.on_modal("DisConnectDialog", [&] {
        continued = linked.rig.loop.now();
        console.disconnect.Command1.click();
    });
    linked.rig.loop.run_for(4 * second);
    ASSERT_GT(continued, 0);
    EXPECT_EQ(given_back - continued, 6 * second);
}

// On SNMP, a countdown pauses link supervision and disables LinkTimer, and a 10-second countdown
// holds 11 ticks. At 10.5 s it still shows and the pass counter is still 7. By 11.5 s it has
// closed, the counter is reset to 0 because save_configuration was queued, and supervision has
// resumed.
TEST_F(AuxiliaryWindowsTest, SnmpCountdownPausesSupervisionAndRestartsTheCycle) {
    state.connection_type = LinkType::snmp;
    form.LinkTimer.set_enabled(true);
    SnmpSessionWriter(state.snmp).set_pass(7);
    SnmpSessionWriter(state.snmp).set_action(SnmpAction::save_configuration);
    show_countdown(console, "Please Wait 10 sec.", 10, CountdownShow::modeless);
    EXPECT_TRUE(console.waiting.visible());
    EXPECT_EQ(state.countdown.ticks_left(), 11);
    EXPECT_TRUE(state.link_watch_paused);
    EXPECT_FALSE(form.LinkTimer.enabled());

    linked.rig.loop.run_for(10 * second + second / 2);
    EXPECT_TRUE(console.waiting.visible());
    EXPECT_EQ(state.snmp.pass(), 7);
    linked.rig.loop.run_for(second);
    EXPECT_FALSE(console.waiting.visible());
    EXPECT_EQ(state.snmp.pass(), 0);
    EXPECT_FALSE(state.link_watch_paused);

    // Another queued action keeps the pass counter.
    SnmpSessionWriter(state.snmp).set_action(SnmpAction::port_enables);
    SnmpSessionWriter(state.snmp).set_pass(4);
    show_countdown(console, "Please Wait 5 sec.", 5, CountdownShow::modal);
    EXPECT_EQ(state.snmp.pass(), 4);
}

// The progress bar runs to 24 and starts at the value given. Closing the form is ignored without a
// close box. Only Command1 (cancel) ends the SNMP batch and hides the form in the same call.
TEST_F(AuxiliaryWindowsTest, CancelEndsTheBatchAndHidesTheProgressAtOnce) {
    SnmpSessionWriter(state.snmp).set_batch_active(true);
    show_progress(console, 5);
    EXPECT_TRUE(console.process_form.visible());
    EXPECT_EQ(console.process_form.ProgressBar1.max(), 24);
    EXPECT_EQ(console.process_form.ProgressBar1.value(), 5);
    EXPECT_FALSE(console.process_form.has_close_box());
    console.process_form.close();  // no close box: nothing happens
    EXPECT_TRUE(console.process_form.visible());

    console.process_form.Command1.click();
    EXPECT_FALSE(state.snmp.batch_active());
    EXPECT_FALSE(console.process_form.visible());
}

// The link is stalled and several controls are turned off before Reset_GUI is clicked. The first
// frame sent afterwards must be exactly the three bytes shown. Auto-update, Timer1, SwitchList and
// port 3's command must all be restored, and SYSTEM_STATUS must show the simulated hub's status
// code.
TEST_F(AuxiliaryWindowsTest, ResetGuiReopensThePortAndAsksForTheStatus) {
    linked.link();
    form.Interval_Update.set_value(vbUnchecked);
    form.SwitchList.set_visible(false);
    form.Command1[3].set_enabled(false);
    SerialLinkWriter(state.serial_link).hold();  // a stalled link
    form.LinkTimer.set_enabled(true);

    form.Reset_GUI.click();
    const auto frames = linked.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], (Bytes{0x04, 0x00, 0x04}));
    EXPECT_TRUE(form.Interval_Update.checked());
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_TRUE(form.SwitchList.visible());
    EXPECT_TRUE(form.Command1[3].enabled());
    EXPECT_FALSE(state.link_watch_paused);
    EXPECT_EQ(form.SYSTEM_STATUS.caption(), std::to_string(linked.hub.model().status_code()));

    // Supervision stays off until a chunk arrives after the reset: the next poll's.
    linked.rig.loop.run_for(3 * second);
    EXPECT_FALSE(LinkedConsole::of_code(linked.frames(), 0x04).empty());
    EXPECT_TRUE(form.LinkTimer.enabled());
    EXPECT_TRUE(linked.rig.host.messages().empty());
}

// When the port refuses to open, one message names COM1 and the system's reason. No frame is sent
// and no debug log line is added. The serial link is left idle with no system read pending, and
// supervision is not left paused.
TEST_F(AuxiliaryWindowsTest, ResetGuiOnAPortThatWillNotOpenTellsWhyAndSendsNothing) {
    linked.link();
    linked.rig.serial.refuse_open(1, portOpenFailed, "Permission denied");
    const int log_lines = form.DebugLog.list_count();
    form.Reset_GUI.click();
    linked.rig.loop.run_for(5 * second);

    ASSERT_EQ(linked.rig.host.messages().size(), 1U);
    const std::string& text = linked.rig.host.messages()[0].text;
    EXPECT_NE(text.find("COM1"), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_TRUE(linked.frames().empty());
    EXPECT_EQ(form.DebugLog.list_count(), log_lines);
    EXPECT_FALSE(state.serial_link.busy());
    EXPECT_FALSE(state.serial_link.pending(Request::system_read));
    EXPECT_FALSE(state.link_watch_paused);
}

// On SNMP with no batch, reset_gui leaves locked controls locked. With a batch active and an
// action pending, it clears both and re-enables the port commands. TX_SYS_CTRL stays disabled
// either way, and no serial frame is sent.
TEST_F(AuxiliaryWindowsTest, SnmpResetGuiEndsABatchAndOtherwiseChangesNothing) {
    state.connection_type = LinkType::snmp;
    lock_controls(console);
    reset_gui(console);
    EXPECT_FALSE(form.TX_PRT_CTRL.enabled());

    SnmpSessionWriter(state.snmp).set_batch_active(true);
    SnmpSessionWriter(state.snmp).set_action_pending(true);
    reset_gui(console);
    EXPECT_FALSE(state.snmp.batch_active());
    EXPECT_FALSE(state.snmp.action_pending());
    for (Control* control :
         {static_cast<Control*>(&form.TX_PRT_CTRL), static_cast<Control*>(&form.Detect_Legacy),
          static_cast<Control*>(&form.Command1[23]), static_cast<Control*>(&form.PORT_SYS_MGMNT_2[0])})
        EXPECT_TRUE(control->enabled()) << control->name();
    EXPECT_FALSE(form.TX_SYS_CTRL.enabled());
    EXPECT_TRUE(linked.frames().empty());
}

// The on_modal handler clicks OK while the dialog is modal, which is what lets
// form.AboutMe.click() return.
TEST_F(AuxiliaryWindowsTest, AboutShowsModallyUntilOk) {
    linked.rig.host.on_modal("AboutDialog", [this] { console.about_dialog.OKButton.click(); });
    form.AboutMe.click();
    EXPECT_EQ(linked.rig.host.modal_forms().back(), "AboutDialog");
    EXPECT_FALSE(console.about_dialog.visible());
    EXPECT_EQ(console.about_dialog.caption(), "About Talvern KRV824 GUI");
}

}  // namespace
}  // namespace talvern

/*
 * Tests link supervision: the watch that notices a silent hub, the loss-of-link dialog with its
 * Continue and Exit buttons, the count of SNMP failures, and changing link through Set Link or the
 * hub list. The fixture puts virtual hubs on COM1 and COM4. Their trace callbacks record when each
 * hub receives a System Read and when the latest byte sent by any hub finished arriving.
 * start_serial and start_snmp answer the start-up dialog and then advance virtual time. unplug and
 * plug_back detach hub1 from COM1 and attach it again. Most tests decide whether polling went on
 * by counting the recorded reads per hub.
 */
#include "core/link/supervision.h"

#include <gtest/gtest.h>

#include <set>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

using Micros = sim::VirtualEventLoop::Micros;
// Virtual time is in microseconds.
constexpr Micros second = 1'000'000;

// A console linked at start-up to a hub on COM1, with a second hub on COM4.
class SupervisionTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    SupervisionTest() {
        for (sim::VirtualHub* hub : {&hub1, &hub4})
            hub->responder().set_trace([this, hub](const sim::TraceEntry& entry) {
                if (entry.kind == sim::TraceEntry::Kind::received && entry.what == "System Read")
                    (hub == &hub1 ? reads1 : reads4).push_back(entry.time);
                if (entry.kind == sim::TraceEntry::Kind::sent)
                    last_byte_sent =
                        entry.time + static_cast<Micros>(entry.bytes.size()) * sim::VirtualSerialPort::byteTime;
            });
    }
    // Ports are numbered from 1, so port 4 is combo index 3. The three seconds let the first
    // exchanges after start-up finish.
    void start_serial(int port = 1) {
        rig.host.on_modal("SelectLink", [this, port] {
            dialog.PortCombo1.choose(port - 1);
            dialog.OKButton.click();
        });
        load_main_window(console);
        rig.loop.run_for(3 * second);
    }
    void start_snmp() {
        rig.host.on_modal("SelectLink", [this] {
            dialog.SelectCombo1.choose(1);
            dialog.LinkList1.add_item("127.0.0.5 :TALVERN Krv824U Device.");
            dialog.OKButton.click();
        });
        load_main_window(console);
        // Nobody answers the polling here: the tests report the exchanges themselves.
        form.SnmpTimer.set_enabled(false);
        rig.loop.run_for(second);
    }
    // With no hub attached to COM1, the console's frames get no answer.
    void unplug() { rig.serial.attach(1, nullptr); }
    void plug_back() { rig.serial.attach(1, &hub1); }
    double seconds_since(Micros t) const { return static_cast<double>(rig.loop.now() - t) / 1e6; }
    bool log_has(const std::string& text) const {
        for (const auto& line : form.DebugLog.items())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // Base classes are built before members, so rig exists when these hubs attach to it.
    sim::VirtualHub hub1{rig.loop, rig.serial, 1};
    sim::VirtualHub hub4{rig.loop, rig.serial, 4};
    LinkState& state = console.state;
    MainForm& form = console.main;
    SelectLinkForm& dialog = console.select_link;
    std::vector<Micros> reads1;
    std::vector<Micros> reads4;
    Micros last_byte_sent = 0;  // when the hubs' latest byte reached the console
};

TEST_F(SupervisionTest, SilentHubBringsTheDialogAndContinueResumesTheSweeps) {
    start_serial();
    ASSERT_TRUE(form.LinkTimer.enabled());
    // This waits 40 ms so that the unplug falls on an idle link.
    rig.loop.run_for(40'000);  // the sweep after the poll is done
    unplug();
    Micros shown = 0;
    Micros silence = 0;
    bool set_taken = false;
    rig.host.on_modal("DisConnectDialog", [&] {
        shown = rig.loop.now();
        silence = shown - last_byte_sent;
        // The lost-link look: controls locked, the first lamp grey (0xE0E0E0), and both Timer1 and
        // LinkTimer stopped.
        set_taken = !form.TX_SYS_CTRL.enabled() && !form.SSTab2.enabled() && !form.Command1[5].enabled() &&
                    !form.sel_24_ports_enable.visible() && form.Shape1[0].colour() == 0xE0E0E0 &&
                    !form.Timer1.enabled() && !form.LinkTimer.enabled();
        // The hub is plugged back before Continue (Command1), so the resumed polling is answered.
        plug_back();
        console.disconnect.Command1.click();
    });
    rig.loop.run_until([&] { return shown != 0; }, 10 * second);
    ASSERT_NE(shown, 0);
    // The dialog comes 3.5 s, within 10 ms, after the last byte the console received.
    EXPECT_NEAR(static_cast<double>(silence) / 1e6, 3.5, 0.01);
    EXPECT_TRUE(set_taken);
    EXPECT_EQ(rig.host.modal_forms(), (std::vector<std::string>{"SelectLink", "DisConnectDialog", "Waiting"}));
    EXPECT_EQ(console.waiting.Label1.caption(), "Please Wait 5 sec.");

    reads1.clear();
    rig.loop.run_for(10 * second);
    // With a poll every 2 s, ten seconds give at least four reads.
    EXPECT_GE(reads1.size(), 4U);  // the status poll every 2 s again
    EXPECT_TRUE(form.TX_SYS_CTRL.enabled());
    EXPECT_TRUE(form.sel_24_ports_enable.visible());
    EXPECT_NE(form.Shape1[0].colour(), 0xE0E0E0U);
    EXPECT_TRUE(form.LinkTimer.enabled());
    EXPECT_EQ(std::count(rig.host.modal_forms().begin(), rig.host.modal_forms().end(), "DisConnectDialog"), 1);
}

// A command pauses the watch while it talks to the hub; a hub lost meanwhile
// must still bring the dialog once the command is over.
TEST_F(SupervisionTest, AHubLostDuringACommandStillBringsTheDialog) {
    start_serial();
    rig.loop.run_for(40'000);
    // The hub is unplugged from inside the command's own dialog, while the watch is paused.
    rig.host.on_modal("KeyInDialog", [this] {
        console.key_in_dialog.Command1.click();
        console.key_in_dialog.Text1.set_text("Rack-B");
        console.key_in_dialog.Command1.click();
        unplug();
    });
    bool shown = false;
    rig.host.on_modal("DisConnectDialog", [&] {
        shown = true;
        plug_back();
        console.disconnect.Command1.click();
    });
    form.Command2.click();
    rig.loop.run_until([&] { return shown; }, 30 * second);
    ASSERT_TRUE(shown);
    reads1.clear();
    rig.loop.run_for(10 * second);
    EXPECT_GE(reads1.size(), 4U);
}

// While the link was lost the hub restarted and forgot what it had not
// saved; after "Continue" the window shows what it holds now.
TEST_F(SupervisionTest, ContinueLoadsTheSettingsOfAHubThatRestartedMeanwhile) {
    start_serial();
    rig.loop.run_for(40'000);
    unplug();
    // Changing the model while the hub is unplugged stands in for the hub's restart.
    sim::HubModel& hub = hub1.model();
    hub.set_system_name("Restarted");
    hub.set_port_description(3, "Forgotten");
    hub.set_port_enabled(5, false);
    hub.set_port_power_limit_mw(7, 9000);
    rig.host.on_modal("DisConnectDialog", [this] {
        plug_back();
        console.disconnect.Command1.click();
    });
    rig.loop.run_for(20 * second);
    EXPECT_EQ(std::count(rig.host.modal_forms().begin(), rig.host.modal_forms().end(), "DisConnectDialog"), 1);
    EXPECT_EQ(form.System_Name.text(), hub.system_name());
    EXPECT_EQ(form.Port_Description[3].text(), hub.port_description(3));
    // The unchecked box matches port 5 being disabled in the hub.
    EXPECT_FALSE(form.PORT_SYS_MGMNT_2[5].checked());
    EXPECT_EQ(form.PORT_PWR_LMT[7].text(), "9000");
}

TEST_F(SupervisionTest, ContinueWithTheHubStillSilentShowsTheDialogAgain) {
    start_serial();
    unplug();
    Micros continued = 0;
    Micros shown_again = 0;
    // The first showing is answered by this handler with Continue. The second showing goes to the
    // next handler, which exits.
    rig.host.on_modal("DisConnectDialog", [&] {
        console.disconnect.Command1.click();
        continued = rig.loop.now();
    });
    rig.host.on_modal("DisConnectDialog", [&] {
        shown_again = rig.loop.now();
        console.disconnect.Command2.click();
    });
    rig.loop.run_until([&] { return console.ended(); }, 30 * second);
    ASSERT_TRUE(console.ended());
    // About 6.5 s pass between Continue and the second dialog: 3.0 s plus the 3.5 s silence seen
    // in the first test.
    EXPECT_NEAR(static_cast<double>(shown_again - continued) / 1e6, 3.0 + 3.5, 0.1);
    EXPECT_FALSE(rig.serial.port_open());
    EXPECT_FALSE(form.Timer1.enabled());
}

TEST_F(SupervisionTest, DataWhileWatchIsPausedDoesNotArmTheWatchdog) {
    start_serial();
    // With the watch stopped and paused, the hub's answers to the reads must not start LinkTimer
    // again. Once unpaused, data within 3 s starts it, and no dialog appears.
    form.LinkTimer.set_enabled(false);
    state.link_watch_paused = true;
    rig.loop.run_for(5 * second);
    EXPECT_FALSE(form.LinkTimer.enabled());
    EXPECT_FALSE(reads1.empty());
    state.link_watch_paused = false;
    rig.loop.run_for(3 * second);
    EXPECT_TRUE(form.LinkTimer.enabled());
    EXPECT_TRUE(rig.host.modal_forms().size() == 1);
}

TEST_F(SupervisionTest, FourSnmpFailuresAreToleratedTheFifthIsLossOfLink) {
    start_snmp();
    // The lamps are set green so that it shows whether a loss turns them grey.
    for (std::size_t p = 0; p < portCount; ++p) form.Shape1[p].set_colour(colourGreen);  // as a port pass left them
    auto lamps = [&] {
        std::set<Colour> colours;
        for (std::size_t p = 0; p < portCount; ++p) colours.insert(form.Shape1[p].colour());
        return colours;
    };
    // Four failures are counted, and one success resets the count to 0 without a dialog or a lamp
    // change.
    for (int i = 0; i < 4; ++i) snmp_exchange_done(console, false);
    EXPECT_EQ(state.supervision.snmp_failures(), 4);
    snmp_exchange_done(console, true);
    EXPECT_EQ(state.supervision.snmp_failures(), 0);
    EXPECT_EQ(rig.host.modal_forms(), std::vector<std::string>{"SelectLink"});
    EXPECT_EQ(lamps(), std::set<Colour>{colourGreen});

    std::vector<std::string> lists_when_choosing;
    std::set<Colour> lamps_when_lost;
    rig.host.on_modal("DisConnectDialog", [&] {
        lamps_when_lost = lamps();
        console.disconnect.Command1.click();
    });
    rig.host.on_modal("SelectLink", [&] {
        lists_when_choosing.assign(dialog.LinkList1.items().begin(), dialog.LinkList1.items().end());
        lists_when_choosing.insert(lists_when_choosing.end(), form.SwitchList.items().begin(),
                                   form.SwitchList.items().end());
        dialog.Command2.click();
    });
    // The fifth failure in a row is a loss of link. Continue leads through Waiting to a fresh
    // SelectLink, whose lists are already empty, and Command2 there ends the program.
    for (int i = 0; i < 5; ++i) snmp_exchange_done(console, false);
    EXPECT_EQ(rig.host.modal_forms(),
              (std::vector<std::string>{"SelectLink", "DisConnectDialog", "Waiting", "SelectLink"}));
    EXPECT_TRUE(lists_when_choosing.empty());
    EXPECT_EQ(lamps_when_lost, std::set<Colour>{0xE0E0E0}) << "grey, as on a lost serial link";
    EXPECT_TRUE(console.ended());
}

TEST_F(SupervisionTest, SnmpFailuresOnTheSerialPathAreNotCounted) {
    start_serial();
    // On a serial link, SNMP failures leave the count at 0 and bring no dialog.
    for (int i = 0; i < 6; ++i) snmp_exchange_done(console, false);
    EXPECT_EQ(state.supervision.snmp_failures(), 0);
    EXPECT_EQ(rig.host.modal_forms().size(), 1U);
}

TEST_F(SupervisionTest, SetLinkFromSnmpClosesTheManagerThenLinksBySerial) {
    start_snmp();
    ASSERT_TRUE(rig.snmp.is_open());
    bool open_when_choosing = true;
    const Micros set_link_start = rig.loop.now();
    Micros choosing = 0;
    rig.host.on_modal("SelectLink", [&] {
        open_when_choosing = rig.snmp.is_open();
        choosing = rig.loop.now();
        EXPECT_FALSE(console.process_form.visible());
        // The SNMP manager is closed before the dialog, which comes about 5 s after the click.
        EXPECT_TRUE(form.TX_PRT_CTRL.enabled());  // locked while closing, unlocked again
        EXPECT_FALSE(dialog.PortPath.visible());  // no serial device for the SNMP type
        dialog.SelectCombo1.choose(0);
        EXPECT_TRUE(dialog.PortPath.visible());
        dialog.PortCombo1.choose(3);
        dialog.OKButton.click();
    });
    form.SetPort.click();
    EXPECT_FALSE(open_when_choosing);
    EXPECT_NEAR(static_cast<double>(choosing - set_link_start) / 1e6, 5.0, 0.05);
    EXPECT_FALSE(form.SnmpTimer.enabled());
    EXPECT_EQ(state.link_type_in_use, LinkType::serial);
    EXPECT_EQ(state.link_mode, LinkType::serial);
    EXPECT_TRUE(state.snmp_polling_off);
    EXPECT_EQ(state.com_port, 4);
    EXPECT_TRUE(form.LinkTimer.enabled());
    EXPECT_FALSE(state.link_watch_paused);
    rig.loop.run_for(5 * second);
    // Polling now reaches only hub4 on COM4.
    EXPECT_GE(reads4.size(), 2U);
    EXPECT_TRUE(reads1.empty());
}

TEST_F(SupervisionTest, SetLinkFromSerialToSnmp) {
    start_serial();
    rig.host.on_modal("SelectLink", [&] {
        dialog.SelectCombo1.choose(1);
        dialog.LinkList1.add_item("127.0.0.7 :TALVERN Krv824U Device.");
        dialog.OKButton.click();
    });
    form.SetPort.click();
    // The serial port closes, the manager opens with the new agent, the serial timers stop, and a
    // settings reload waits.
    EXPECT_FALSE(rig.serial.port_open());
    EXPECT_TRUE(rig.snmp.is_open());
    EXPECT_EQ(rig.snmp.agent(), "127.0.0.7");
    EXPECT_EQ(state.link_type_in_use, LinkType::snmp);
    EXPECT_EQ(state.link_mode, LinkType::snmp);
    EXPECT_FALSE(state.snmp_polling_off);
    EXPECT_TRUE(form.SnmpTimer.enabled());
    EXPECT_EQ(form.SnmpTimer.interval(), 3000);
    EXPECT_FALSE(form.LinkTimer.enabled());
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_TRUE(state.settings_reload_pending);
    form.SnmpTimer.set_enabled(false);  // nobody answers the polling here
    reads1.clear();
    rig.loop.run_for(10 * second);
    EXPECT_TRUE(reads1.empty());
    // The two forms are both SelectLink, so no disconnect dialog came while the agent stayed
    // silent.
    EXPECT_EQ(rig.host.modal_forms().size(), 2U);  // no disconnect dialog
}

TEST_F(SupervisionTest, SetLinkSerialToSerialRetriesUntilAPortOpens) {
    start_serial();
    // Every open of COM4 fails. The first choice takes the COM4 entry without a probe, the failed
    // open shows its message, and the dialog returns. The second handler picks COM1, so three
    // dialogs in all.
    rig.serial.refuse_open(4, portOpenFailed, "Device busy");
    rig.host.on_modal("SelectLink", [&] {
        dialog.PortCombo1.choose(3);
        state.com_scan_found = true;  // take the entry without a probe, as after a scan
        dialog.LinkList1.add_item("COM4 .....TALVERN Krv824U Device. ");
        dialog.OKButton.click();
    });
    rig.host.on_modal("SelectLink", [&] {
        dialog.PortCombo1.choose(0);
        dialog.OKButton.click();
    });
    form.SetPort.click();
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "COM4 (virtual:COM4) could not be opened: Device busy");
    EXPECT_EQ(rig.host.modal_forms().size(), 3U);
    EXPECT_EQ(state.com_port, 1);
    reads1.clear();
    rig.loop.run_for(5 * second);
    EXPECT_GE(reads1.size(), 2U);
}

TEST_F(SupervisionTest, SetLinkThenExitEndsTheProgram) {
    start_serial();
    rig.host.on_modal("SelectLink", [&] { dialog.Command2.click(); });
    form.SetPort.click();
    EXPECT_TRUE(console.ended());
    EXPECT_FALSE(rig.serial.port_open());
}

TEST_F(SupervisionTest, FirstHubListEventIsDroppedThenASerialSwitchReconnects) {
    start_serial();
    form.SwitchList.add_item("COM4 .....Krv824U Device. ");
    dialog.LinkList1.add_item("COM4 .....TALVERN Krv824U Device. ");
    // This first choice is dropped because start-up set ignore_next_hub_click, and dropping it
    // clears the flag. The second choice moves the link from COM1 to COM4 and selects the matching
    // link-list entry.
    form.SwitchList.choose(1);
    EXPECT_EQ(state.com_port, 1);
    EXPECT_FALSE(state.ignore_next_hub_click);

    form.SwitchList.choose(1);
    EXPECT_EQ(state.com_port, 4);
    EXPECT_EQ(dialog.LinkList1.list_index(), 1);
    EXPECT_TRUE(form.LinkTimer.enabled());
    EXPECT_FALSE(state.link_watch_paused);
    reads1.clear();
    rig.loop.run_for(5 * second);
    EXPECT_GE(reads4.size(), 2U);
    EXPECT_TRUE(reads1.empty());
    EXPECT_EQ(rig.host.modal_forms().size(), 1U);
}

TEST_F(SupervisionTest, SnmpHubSwitchLeavesTheAgentToThePollingCycle) {
    start_snmp();
    // The flag is cleared first so that this click counts.
    state.ignore_next_hub_click = false;
    form.SwitchList.add_item("127.0.0.5 :Krv824U Device.");
    form.SwitchList.add_item("127.0.0.9 :Krv824U Device.");
    dialog.LinkList1.add_item("127.0.0.9 :TALVERN Krv824U Device.");
    form.SwitchList.choose(1);
    // The SNMP switch leaves agent_address as it is. It only records the new address and queues an
    // agent_switch action for the polling cycle.
    EXPECT_EQ(state.pending_agent_address, "127.0.0.9");
    EXPECT_EQ(state.agent_address, "127.0.0.5");
    EXPECT_EQ(state.snmp.action(), SnmpAction::agent_switch);
    EXPECT_TRUE(state.snmp.action_pending());
    EXPECT_EQ(dialog.LinkList1.list_index(), 1);
}

TEST_F(SupervisionTest, WorkingOpenThatFailsAfterAGoodProbeLeavesTheLinkIdle) {
    rig.host.on_modal("SelectLink", [this] {
        dialog.PortCombo1.choose(0);
        dialog.OKButton.click();
        // The refusal is set after OK, so the probe during OK succeeds and only the later working
        // open fails. No frame is logged, the link is not busy and the hub gets no read.
        rig.serial.refuse_open(1, portOpenFailed, "Input/output error");
    });
    load_main_window(console);
    rig.loop.run_for(second);
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "COM1 (virtual:COM1) could not be opened: Input/output error");
    EXPECT_FALSE(log_has("TX"));
    EXPECT_FALSE(state.serial_link.busy());
    EXPECT_TRUE(reads1.empty());
}

}  // namespace
}  // namespace talvern

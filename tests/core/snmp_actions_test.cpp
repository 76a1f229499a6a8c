/*
 * Drives queued SNMP actions through the polling cycle against the simulated hub and checks the
 * writes that result. Each test starts from the state SnmpRig's through_port_pass leaves. It then
 * puts an action in state.snmp, either directly or through a form button, and calls tick() to run
 * one pass. Afterwards it inspects the sets the scripted agent recorded, the hub model and the
 * form. Batch actions (enable all, disable all, per-port enables) span passes: a pass that writes
 * leaves the batch open, and a later pass that finds every reading matching its box closes it.
 * Clearing snmp.sent before a tick limits the checks to that pass's requests.
 */
#include "core/snmp/snmp_actions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/snmp/snmp_session_writer.h"
#include "snmp_rig.h"

namespace talvern {
namespace {

using testing::ScriptedAgent;

// Inherits SnmpRig, so the rig's hub, agent, form and state are fields of the test. The
// constructor runs through_port_pass, so each test begins with the hub's settings already loaded
// once, as the reset test relies on.
class SnmpActionsTest : public ::testing::Test, public testing::SnmpRig {
protected:
    SnmpActionsTest() { through_port_pass(); }

    // Queues an action straight into the cycle, skipping the button handlers that would otherwise
    // choose it.
    void queue(SnmpAction action) { state.snmp.queue(action); }
    // Lists the recorded SNMP sets as object=value in send order, so a test can compare them with
    // an expected vector.
    std::vector<std::string> set_objects() const {
        std::vector<std::string> out;
        for (const ScriptedAgent::Sent& each : snmp.sets()) out.push_back(each.object + "=" + each.value);
        return out;
    }
};

TEST_F(SnmpActionsTest, SendPortControlWithAllBoxesCheckedEnablesAllPortsUntilTheReadingsMatch) {
    // Every port reads disabled while every box is checked, so each port differs and the batch has
    // to write.
    hub.set_all_ports_enabled(false);
    tick();
    form.sel_24_ports_enable.set_value(vbChecked);
    form.TX_PRT_CTRL.click();
    EXPECT_EQ(state.snmp.action(), SnmpAction::enable_all);
    EXPECT_TRUE(console.process_form.visible());
    EXPECT_FALSE(form.TX_PRT_CTRL.enabled());
    snmp.sent.clear();
    tick();
    const std::vector<std::string> sets = set_objects();
    ASSERT_GE(sets.size(), 2U);
    // Each write is the all-port object; a checked box sends value 2, where the disable test below
    // sends 1.
    EXPECT_TRUE(std::all_of(sets.begin(), sets.end(),
                            [](const std::string& s) { return s == "poeSystemAllPortPowerEnable.0=2"; }));
    EXPECT_TRUE(snmp.sent.front().object == "poePortPowerEnable.1") << "written after port 1's reads";
    const auto port2 = std::find_if(snmp.sent.begin(), snmp.sent.end(),
                                    [](const ScriptedAgent::Sent& s) { return s.object == "poePortPowerEnable.2"; });
    // Counts only the sets sent before the first request that touches port 2.
    EXPECT_EQ(
        std::count_if(snmp.sent.begin(), port2, [](const ScriptedAgent::Sent& s) { return s.request_type == snmpSet; }),
        2)
        << "sent twice at port 1's service point, though the hub answered the first";
    EXPECT_EQ(state.snmp.action(), SnmpAction::enable_all_batch);
    EXPECT_TRUE(hub.all_ports_enabled());
    // Port 1 was read before the write, so this pass ends with the batch open.
    EXPECT_TRUE(state.snmp.batch_active());

    // Second pass: the hub now matches every box, so no set goes out, the batch closes, the
    // progress form hides and the button comes back.
    snmp.sent.clear();
    tick();
    EXPECT_FALSE(state.snmp.batch_active()) << "every reading now matches its box";
    EXPECT_FALSE(state.snmp.action_pending());
    EXPECT_TRUE(snmp.sets().empty());
    EXPECT_FALSE(console.process_form.visible());
    EXPECT_TRUE(form.TX_PRT_CTRL.enabled());
}

TEST_F(SnmpActionsTest, AllBoxesClearRepeatsTheWriteWhileTheHubRefusesIt) {
    // Port 3's enable object always answers 2, so its reading never matches a cleared box and the
    // batch cannot close.
    snmp.answer("poePortPowerEnable.3", {0, "2"});  // port 3 keeps reading enabled
    for (std::size_t p = 0; p < portCount; ++p) form.PORT_SYS_MGMNT_2[p].set_value(vbUnchecked);
    queue(SnmpAction::disable_all);
    for (int pass = 0; pass < 3; ++pass) tick();
    EXPECT_TRUE(state.snmp.batch_active());
    EXPECT_EQ(state.snmp.action(), SnmpAction::disable_all_batch);
    EXPECT_EQ(console.process_form.ProgressBar1.value(), 23);
    const std::vector<std::string> sets = set_objects();
    // Over three passes the disable value 1 goes out at least six times, because each pass writes
    // again while port 3 disagrees.
    EXPECT_GE(std::count(sets.begin(), sets.end(), "poeSystemAllPortPowerEnable.0=1"), 6);
}

// Boxes at indices 0 and 1 are cleared, so only objects .1 and .2 differ; an object's suffix is
// the port index plus one.
TEST_F(SnmpActionsTest, MixedBoxesWriteOnlyThePortsThatDiffer) {
    form.PORT_SYS_MGMNT_2[0].set_value(vbUnchecked);
    form.PORT_SYS_MGMNT_2[1].set_value(vbUnchecked);
    queue(SnmpAction::port_enables);
    snmp.sent.clear();
    tick();
    EXPECT_EQ(set_objects(), (std::vector<std::string>{"poePortPowerEnable.1=1", "poePortPowerEnable.2=1"}));
    EXPECT_FALSE(hub.port_enabled(0));
    EXPECT_FALSE(hub.port_enabled(1));
    EXPECT_TRUE(hub.port_enabled(2));
    EXPECT_TRUE(state.snmp.batch_active());
    // The next pass finds every port as its box shows and closes the batch without writing.
    snmp.sent.clear();
    tick();
    EXPECT_TRUE(snmp.sets().empty());
    EXPECT_FALSE(state.snmp.batch_active());
    EXPECT_FALSE(state.snmp.action_pending());
}

TEST_F(SnmpActionsTest, NameAndDescriptionAreWrittenAsShown) {
    // The set carries the name with its two trailing spaces; the hub model then pads it to ten
    // characters.
    form.System_Name.set_text("Rack 4  ");
    queue(SnmpAction::system_name);
    tick();
    EXPECT_EQ(set_objects(), (std::vector<std::string>{"poeSystemDescription.0=Rack 4  "}));
    EXPECT_EQ(hub.system_name(), "Rack 4    ");
    EXPECT_FALSE(state.snmp.action_pending());

    snmp.sent.clear();
    form.Port_Description[6].set_text("Lobby");
    // The writer records which port's description to send before the action is queued; index 6
    // goes out as object .7.
    SnmpSessionWriter(state.snmp).set_description_port(6);
    queue(SnmpAction::port_description);
    tick();
    EXPECT_EQ(set_objects(), (std::vector<std::string>{"poePortDescription.7=Lobby"}));
    EXPECT_EQ(hub.port_description(6), "Lobby     ");
    EXPECT_FALSE(state.snmp.action_pending());
}

// A longer text than the ten-character field holds makes the hub refuse the set. The set is then
// sent a second time and the refusal's error status is logged.
TEST_F(SnmpActionsTest, RefusedWriteIsSentAgainAndTheHubsAnswerIsLogged) {
    form.Port_Description[0].set_text("far too long a text");
    SnmpSessionWriter(state.snmp).set_description_port(0);
    queue(SnmpAction::port_description);
    tick();
    EXPECT_EQ(snmp.sets().size(), 2U);
    const auto& lines = form.DebugLog.items();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("SNMP set of poePortDescription.1 refused by the hub: error status 3 (badValue)") !=
               std::string::npos;
    }));
}

// The description reaches the hub's flash only after the fixture loaded the settings, so the form
// keeps blanks until a reset asks for a reload.
TEST_F(SnmpActionsTest, UnitActionRunsItsProgressAndTheNextPassReloadsTheSettings) {
    hub.set_port_description(4, "Saved");
    hub.save_to_flash();
    tick();
    EXPECT_EQ(form.Port_Description[4].text(), std::string(10, ' ')) << "settings are loaded once";
    queue(SnmpAction::unit_reset);
    const double started = rig.loop.time_of_day();
    tick();
    EXPECT_EQ(set_objects(), (std::vector<std::string>{"poeSystemActionHubReset.0=1"}));
    EXPECT_GE(rig.loop.time_of_day() - started, 10.0) << "2 + 4 + 4 s of progress";
    EXPECT_FALSE(state.snmp.action_pending());
    // After a unit action the cycle restarts from pass 0 with a settings reload pending.
    EXPECT_EQ(state.snmp.pass(), 0);
    EXPECT_TRUE(state.settings_reload_pending);

    snmp.sent.clear();
    tick();
    EXPECT_EQ(state.snmp.pass(), 1) << "a system pass first";
    tick();
    EXPECT_EQ(form.Port_Description[4].text(), "Saved     ") << "the port's settings were loaded again";
}

// A second hub model answers at another address. The switch happens in the pass that runs the
// action, and the following pass reads the new agent's name, padded to ten.
TEST_F(SnmpActionsTest, AgentSwitchTakesThePendingAgentAfterThePass) {
    sim::HubModel other;
    other.set_system_name("Other");
    snmp.agent().add_agent("192.168.1.21", other);
    state.pending_agent_address = "192.168.1.21";
    queue(SnmpAction::agent_switch);
    tick();
    EXPECT_EQ(state.agent_address, "192.168.1.21");
    EXPECT_FALSE(state.snmp.action_pending());
    EXPECT_EQ(state.snmp.action(), SnmpAction::agent_switch);
    tick();
    EXPECT_EQ(form.System_Name.text(), "Other     ");
}

}  // namespace
}  // namespace talvern

#include <gtest/gtest.h>

#include "core/link/supervision.h"
#include "core/snmp/snmp_actions.h"
#include "core/snmp/snmp_cycle.h"
#include "core/snmp/snmp_exchange.h"
#include "core/snmp/snmp_session_writer.h"
#include "snmp_rig.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using testing::agentAddress;
using testing::ScriptedAgent;
using Micros = sim::VirtualEventLoop::Micros;
constexpr Micros ms = 1000;

// The scripted agent, noting when each request reached it.
class TimedAgent : public ScriptedAgent {
public:
    explicit TimedAgent(sim::VirtualEventLoop& loop) : ScriptedAgent(loop), loop_(loop) {}
    SnmpSendResult send(SnmpRequest& request) override {
        arrivals.push_back(loop_.now());
        return ScriptedAgent::send(request);
    }
    std::vector<Micros> arrivals;  // one for each entry of `sent`

private:
    sim::VirtualEventLoop& loop_;
};

// A console linked by SNMP to a simulated hub whose agent notes the time of
// every request; its timer is off, the tests run the exchanges themselves.
class SnmpTimeoutTest : public ::testing::Test {
protected:
    SnmpTimeoutTest() {
        snmp.agent().add_agent(agentAddress, hub);
        snmp.open();
        state.connection_type = LinkType::snmp;
        state.link_mode = LinkType::snmp;
        state.snmp_polling_off = false;
        state.agent_address = agentAddress;
        state.read_community = "public";
        state.set_community = "private";
        rig.mibs.load_mib(console.program_file("talvern.mib"));
    }
    sim::SimAgentConfig& agent() { return snmp.agent().agent_config(agentAddress); }
    // The link has `failures` failed exchanges in a row behind it.
    void fail_exchanges(int failures) {
        clear_snmp_failures(state);
        for (int i = 0; i < failures; ++i) snmp_exchange_done(console, false);
    }
    // The indices in snmp.sent of the requests for `object`.
    std::vector<std::size_t> requests_of(const std::string& object) const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < snmp.sent.size(); ++i)
            if (snmp.sent[i].object == object) out.push_back(i);
        return out;
    }
    // How long the agent heard nothing after request `i`.
    Micros gap_after(std::size_t i) const {
        return (i + 1 < snmp.arrivals.size() ? snmp.arrivals[i + 1] : rig.loop.now()) - snmp.arrivals[i];
    }

    sim::VirtualPlatform rig;
    sim::HubModel hub;
    TimedAgent snmp{rig.loop};
    testing::WiredConsole console{Platform{rig.loop, rig.serial, snmp, rig.scanner, rig.mibs, rig.host, rig.profile,
                                           rig.windows, rig.folder.string()}};
    LinkState& state = console.state;
    MainForm& form = console.main;
};

struct ReadCase {
    const char* what;
    bool slow;
    int timeout_ms;
    std::size_t sends_unanswered;  // sends of a read nobody answers
    bool counted;                  // whether an unanswered read counts towards loss of link
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class SnmpReadTimeoutTest : public SnmpTimeoutTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SnmpReadTimeoutTest, AnAnswerJustInTimeIsTakenOneJustLateIsNot) {
    const ReadCase& c = GetParam();
    fail_exchanges(2);
    agent().reply_delay_ms = c.timeout_ms - sim::InProcessSnmp::roundTripMs;
    std::string value;
    Micros start = rig.loop.now();
    EXPECT_TRUE(read_object(console, "poeSystemHWVersion", 0, c.slow, value));
    EXPECT_EQ(value, "2.3");
    EXPECT_EQ(snmp.sent.size(), 1U);
    EXPECT_EQ(rig.loop.now() - start, c.timeout_ms * ms);
    EXPECT_EQ(state.supervision.snmp_failures(), c.counted ? 0 : 2);

    fail_exchanges(2);
    snmp.sent.clear();
    snmp.arrivals.clear();
    ++agent().reply_delay_ms;
    start = rig.loop.now();
    EXPECT_FALSE(read_object(console, "poeSystemHWVersion", 0, c.slow, value));
    ASSERT_EQ(snmp.sent.size(), c.sends_unanswered);
    for (std::size_t i = 0; i < c.sends_unanswered; ++i) EXPECT_EQ(gap_after(i), c.timeout_ms * ms) << "send " << i;
    EXPECT_EQ(state.supervision.snmp_failures(), c.counted ? 3 : 2);
    EXPECT_TRUE(rig.host.modal_forms().empty());
}

INSTANTIATE_TEST_SUITE_P(Reads, SnmpReadTimeoutTest,
                         ::testing::Values(ReadCase{"polling", false, 1200, 1, true},
                                           ReadCase{"slow", true, 6000, 3, false}),
                         [](const auto& info) { return std::string(info.param.what); });

struct PassCase {
    const char* object;
    std::size_t sends;
    int timeout_ms;
};

void PrintTo(const PassCase& c, std::ostream* out) { *out << c.object; }

class SnmpPassTimeoutTest : public SnmpTimeoutTest, public ::testing::WithParamInterface<PassCase> {};

// Which reads of a pass are slow ones: a silent object shows it by how often
// the agent is asked for it and how long it then hears nothing.
TEST_P(SnmpPassTimeoutTest, ASilentObjectIsAskedWithItsReadsTimeOut) {
    const PassCase& c = GetParam();
    snmp.answer(c.object, {0, "", true});
    on_snmp_timer_tick(console);
    on_snmp_timer_tick(console);
    ASSERT_EQ(state.snmp.pass(), 2);
    const std::vector<std::size_t> asked = requests_of(c.object);
    ASSERT_EQ(asked.size(), c.sends);
    for (const std::size_t i : asked) EXPECT_EQ(gap_after(i), c.timeout_ms * ms);
}

INSTANTIATE_TEST_SUITE_P(Objects, SnmpPassTimeoutTest,
                         ::testing::Values(PassCase{"poeSystemDescription.0", 1, 1200},
                                           PassCase{"poePortCurrent.7", 1, 1200},
                                           PassCase{"poePortDescription.7", 3, 6000},
                                           PassCase{"poePortResistance.7", 3, 6000}),
                         [](const auto& info) {
                             std::string name = info.param.object;
                             return name.substr(0, name.find('.'));
                         });

struct WriteCase {
    const char* what;
    SnmpAction action;
    std::string object;
    int timeout_ms;
    std::size_t sends_answered;  // sets that go out when the agent answers each
    std::vector<int> gaps_ms;    // between the sets that go out when it answers none
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.what; }

class SnmpWriteTimeoutTest : public SnmpTimeoutTest, public ::testing::WithParamInterface<WriteCase> {
protected:
    // Runs the queued action at the service point of port 3 of a pass.
    void serve(SnmpAction action) {
        snmp.sent.clear();
        snmp.arrivals.clear();
        form.System_Name.set_text("Rack 4    ");
        form.Port_Description[2].set_text("Door      ");
        form.PORT_SYS_MGMNT_2[2].set_value(vbUnchecked);
        state.port_enable_state[2] = 2;
        SnmpSessionWriter(state.snmp).set_description_port(2);
        SnmpSessionWriter(state.snmp).set_port(2);
        SnmpSessionWriter(state.snmp).set_action(action);
        SnmpSessionWriter(state.snmp).set_action_pending(true);
        serve_snmp_action(console);
    }
};

TEST_P(SnmpWriteTimeoutTest, AnAnswerJustInTimeIsTakenOneJustLateIsSentAgainAndNotCounted) {
    const WriteCase& c = GetParam();
    agent().reply_delay_ms = c.timeout_ms - sim::InProcessSnmp::roundTripMs;
    serve(c.action);
    ASSERT_EQ(snmp.sets().size(), c.sends_answered);
    EXPECT_EQ(snmp.sets()[0].object, c.object);

    fail_exchanges(3);
    ++agent().reply_delay_ms;
    serve(c.action);
    ASSERT_EQ(snmp.sets().size(), c.gaps_ms.size() + 1);
    for (std::size_t i = 0; i < c.gaps_ms.size(); ++i) {
        EXPECT_GE(gap_after(i), c.gaps_ms[i] * ms) << "after send " << i;
        EXPECT_LT(gap_after(i), (c.gaps_ms[i] + 10) * ms) << "after send " << i;
    }
    EXPECT_EQ(state.supervision.snmp_failures(), 3);
    EXPECT_TRUE(rig.host.modal_forms().empty());
}

// A set nobody answers takes its time-out; a wait of a second (a few ms
// longer, as the time of day is read to the float's grain) may follow before
// it goes out again.
INSTANTIATE_TEST_SUITE_P(
    Writes, SnmpWriteTimeoutTest,
    ::testing::Values(
        WriteCase{"unit_reset", SnmpAction::unit_reset, "poeSystemActionHubReset.0", 5000, 1, {6000}},
        WriteCase{"factory_defaults",
                  SnmpAction::factory_defaults,
                  "poeSystemActionHubRestoreFactoryDefault.0",
                  5000,
                  1,
                  {6000}},
        WriteCase{
            "save_to_flash", SnmpAction::save_configuration, "poeSystemActionHubSaveConfiguration.0", 5000, 1, {6000}},
        WriteCase{"system_name", SnmpAction::system_name, "poeSystemDescription.0", 3000, 1, {4000}},
        WriteCase{"port_description", SnmpAction::port_description, "poePortDescription.3", 3000, 1, {4000}},
        WriteCase{"port_enable", SnmpAction::port_enables, "poePortPowerEnable.3", 3000, 1, {3000}},
        WriteCase{"all_ports_on", SnmpAction::enable_all, "poeSystemAllPortPowerEnable.0", 3000, 2, {4000, 3000, 3000}},
        WriteCase{
            "all_ports_off", SnmpAction::disable_all, "poeSystemAllPortPowerEnable.0", 3000, 2, {4000, 3000, 3000}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace talvern

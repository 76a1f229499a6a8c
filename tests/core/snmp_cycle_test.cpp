/*
 * Runs the SNMP polling cycle one pass at a time against the scripted agent and checks what each
 * pass reads, shows and logs. The first pass from start is a system pass (pass 1). Only a non-zero
 * firmware byte from it lets port passes (pass 2) follow, and the system's channel count caps how
 * many ports a port pass reads. Empty answers are asked again, failed exchanges are not, and
 * failures in a row count towards loss of link. The logged helper searches the form's debug log
 * for a substring.
 */
#include "core/snmp/snmp_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/snmp/snmp_exchange.h"
#include "core/snmp/snmp_readings.h"
#include "snmp_rig.h"

namespace talvern {
namespace {

using testing::ScriptedAgent;

class SnmpCycleTest : public ::testing::Test, public testing::SnmpRig {
protected:
    bool logged(const std::string& text) const {
        const auto& lines = form.DebugLog.items();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

// One tick from start runs only the system pass, which reads the firmware object once; the second
// tick's port pass does not read it again.
TEST_F(SnmpCycleTest, SystemPassReadsAndShowsTheHubsValues) {
    hub.set_system_name("Rack 4");
    tick();
    EXPECT_EQ(state.snmp.pass(), 1);
    EXPECT_EQ(form.POWER_LIMIT_WITH_BOTH_SUPPLIES.text(), "370") << "poeSystemControlBothPower";
    EXPECT_EQ(console.history.current().limit_w, 370);
    EXPECT_EQ(form.SYS_PORT_CNT.list_index(), 2) << "24 ports";
    EXPECT_EQ(state.snmp.firmware_byte(), 0x23);
    EXPECT_EQ(form.SOFTWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.HARDWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.System_Name.text(), "Rack 4    ");
    EXPECT_EQ(state.system_port_count, 24);
    EXPECT_TRUE(logged("Rack 4    ")) << "every value is a line of the log";
    EXPECT_EQ(snmp.gets_of("poeSystemFirmwareVersion.0"), 1);
    EXPECT_TRUE(form.SnmpTimer.enabled());
    EXPECT_EQ(form.SnmpTimer.interval(), 1800);

    tick();
    EXPECT_EQ(state.snmp.pass(), 2) << "a non-zero firmware byte lets port passes follow";
    EXPECT_EQ(snmp.gets_of("poePortPower.24"), 1);
    EXPECT_EQ(snmp.gets_of("poeSystemFirmwareVersion.0"), 1);
}

// Firmware 0.0 packs to byte 0, so each tick repeats the system pass and rereads the firmware
// object, and no port is ever read.
TEST_F(SnmpCycleTest, FirmwareZeroKeepsRunningSystemPasses) {
    snmp.answer("poeSystemFirmwareVersion.0", {0, "0.0"});
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(state.snmp.pass(), 1);
    EXPECT_EQ(snmp.gets_of("poeSystemFirmwareVersion.0"), 3);
    EXPECT_EQ(snmp.gets_of("poePortPower.1"), 0);
}

// The device sits at index 2, and advance_to brings the hub model up to the loop's time before the
// passes run.
TEST_F(SnmpCycleTest, PortPassReadsEveryPortsReadings) {
    hub.attach_device(2, {.pd_class = 3, .draw_mw = 6500, .voltage_dv = 482});
    hub.set_port_description(2, "Cam");
    hub.advance_to(rig.loop.now());
    through_port_pass();
    rig.loop.run_for(3'000'000);  // the device powers up
    tick();
    EXPECT_EQ(form.PORT_VOLTAGE[2].caption(), "48.2");
    EXPECT_EQ(form.PORT_POWER[2].caption(), "6500");
    EXPECT_EQ(form.Shape1[2].colour(), colourGreen);
    EXPECT_EQ(form.Port_Description[2].text(), "Cam       ");
    EXPECT_EQ(form.PORT_DISC_R[2].caption(), std::to_string(hub.port_resistance_ohm(2)));
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[2].checked());
    EXPECT_EQ(form.PORT_SYS_MGMNT_3[2].text(), "Low") << "priority 3";
    // No object carries the detected class: not known, for a class 3 device
    // as for an empty port. Legacy detection shows as packed.
    EXPECT_EQ(form.PORT_CLASS_2[2].caption(), "-");
    EXPECT_EQ(form.PORT_CLASS_2[0].caption(), "-");
    EXPECT_TRUE(form.DETECT_LEGACY_1[2].checked());

    // The last port's reading: enabled, priority 3, legacy detection set,
    // its limit; no class and no bypass.
    const PortStatus last = read_port_status(console, 23);
    // read_port_status was called directly for index 23, object suffix .24, outside any tick.
    EXPECT_TRUE(last.settings.enabled);
    EXPECT_EQ(last.settings.priority, 3);
    EXPECT_TRUE(last.settings.legacy_detection);
    EXPECT_EQ(last.settings.power_limit_mw, 15400);
    EXPECT_EQ(last.detected_class, 0);
    EXPECT_FALSE(last.settings.bypass_detection);
    EXPECT_FALSE(last.settings.bypass_classification);
    EXPECT_FALSE(last.settings.bypass_powerup);
}

TEST_F(SnmpCycleTest, FailedOrOddPriorityStillReadsLegacyDetectionSet) {
    through_port_pass();
    struct Case {
        ScriptedAgent::Answer answer;
        int priority;
    };
    // A failed read (error status 2) and the out-of-range texts 0 and 4 all give priority 0, and
    // only 1 passes through. Enabled and legacy detection stay set in every case.
    const Case cases[] = {{{2, ""}, 0}, {{0, "0"}, 0}, {{0, "4"}, 0}, {{0, "1"}, 1}};
    for (const Case& c : cases) {
        snmp.answer("poePortPowerPriority.24", c.answer);
        const PortStatus status = read_port_status(console, 23);
        EXPECT_EQ(status.settings.priority, c.priority) << c.answer.value << " " << c.answer.error_status;
        EXPECT_TRUE(status.settings.enabled);
        EXPECT_TRUE(status.settings.legacy_detection);
    }
}

TEST_F(SnmpCycleTest, ShortDescriptionLeavesTheRestOfTheFieldZero) {
    through_port_pass();
    snmp.answer("poePortDescription.24", {0, "abc"});
    // Three characters go into the ten-byte description, and the other seven stay NUL rather than
    // spaces.
    EXPECT_EQ(read_port_status(console, 23).settings.description, std::string("abc") + std::string(7, '\0'));
}

// Both readings exceed their fields: 70000 is held at 65535, and 256 at 255, which the status
// caption shows as ERROR. Each clamp writes its own log line.
TEST_F(SnmpCycleTest, ValuesOutsideTheirFieldAreClampedAndLogged) {
    through_port_pass();
    snmp.answer("poePortPower.24", {0, "70000"});
    snmp.answer("poePortDetectionStatus.24", {0, "256"});
    tick();
    EXPECT_EQ(form.PORT_POWER[23].caption(), "65535");
    EXPECT_EQ(form.PORT_STATUS[23].caption(), "ERROR") << "mode 255";
    EXPECT_TRUE(logged("poePortPower.24 = 70000 does not fit its field; taken as 65535"));
    EXPECT_TRUE(logged("poePortDetectionStatus.24 = 256 does not fit its field; taken as 255"));
}

// With eight channels the pass stops at object .8, and the ninth port's box, index 8, is disabled.
TEST_F(SnmpCycleTest, EightChannelsLimitThePortPassToEightPorts) {
    snmp.answer("poeSystemNumberOfChannel.0", {0, "8"});
    through_port_pass();
    EXPECT_EQ(state.system_port_count, 8);
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "8");
    EXPECT_EQ(snmp.gets_of("poePortPower.8"), 1);
    EXPECT_EQ(snmp.gets_of("poePortPower.9"), 0);
    EXPECT_FALSE(form.PORT_SYS_MGMNT_2[8].enabled());
}

TEST_F(SnmpCycleTest, MoreChannelsThanPortsReadTwentyFourPorts) {
    snmp.answer("poeSystemNumberOfChannel.0", {0, "48"});
    through_port_pass();
    EXPECT_EQ(snmp.gets_of("poePortPower.24"), 1);
    EXPECT_EQ(snmp.gets_of("poePortPower.25"), 0);
}

// An empty but successful answer is asked for again, up to 12 requests in all, before the pass
// moves on to the next object. None of these counts as a failure.
TEST_F(SnmpCycleTest, EmptyAnswerIsAskedAgainTwelveTimesAtMost) {
    snmp.answer("poeSystemDescription.0", {0, ""});
    tick();
    EXPECT_EQ(snmp.gets_of("poeSystemDescription.0"), 12);
    EXPECT_EQ(snmp.gets_of("poeSystemControlBothPower.0"), 1);
    EXPECT_EQ(state.supervision.snmp_failures(), 0);
}

// The third field of each answer marks the exchange as failed; the pass shows 0 for the first
// supply limit and moves on.
TEST_F(SnmpCycleTest, FailedExchangesCountTowardsLossAndAnAnswerClearsTheCount) {
    snmp.answer("poeSystemControlACPower.0", {0, "", true});
    snmp.answer("poeSystemControlDCPower.0", {0, "", true});
    snmp.answer("poeSystemConsumptionPower.0", {0, "", true});
    tick();
    EXPECT_EQ(snmp.gets_of("poeSystemControlACPower.0"), 1) << "a failed exchange is not repeated";
    EXPECT_EQ(form.POWER_LIMIT_WITH_SUPPLY_1.text(), "0");
    EXPECT_EQ(state.supervision.snmp_failures(), 0) << "the firmware read after them answered";

    // With the agent silent every request fails. DisConnectDialog is scripted to take Command2,
    // after which the console has ended.
    snmp.agent().agent_config(testing::agentAddress).silent = true;
    rig.host.on_modal("DisConnectDialog", [this] { console.disconnect.Command2.click(); });
    const double answered_at = state.last_good_reply;
    EXPECT_GE(answered_at, 0) << "the status line counts from the last answer";
    tick();
    EXPECT_EQ(state.last_good_reply, answered_at) << "failed requests are no answer";
    EXPECT_EQ(state.supervision.snmp_failures(), 5) << "the fifth failure in a row is loss of link";
    EXPECT_TRUE(console.ended());
}

// With polling off a tick sends no request and the pass number stays 0.
TEST_F(SnmpCycleTest, NothingRunsWhilePollingIsOff) {
    state.snmp_polling_off = true;
    tick();
    EXPECT_TRUE(snmp.sent.empty());
    EXPECT_EQ(state.snmp.pass(), 0);
}

// The communities are set on both sides, so gets must carry the read one and sets the set one; the
// queued name write gives the pass a set to check. No log line may contain either.
TEST_F(SnmpCycleTest, ReadsUseTheReadCommunityAndNoCommunityReachesTheLog) {
    state.read_community = "r3ad-secret";
    state.set_community = "s3t-secret";
    snmp.agent().agent_config(testing::agentAddress).read_community = "r3ad-secret";
    snmp.agent().agent_config(testing::agentAddress).set_community = "s3t-secret";
    state.snmp.queue(SnmpAction::system_name);
    through_port_pass();
    ASSERT_FALSE(snmp.sent.empty());
    for (const ScriptedAgent::Sent& each : snmp.sent)
        EXPECT_EQ(each.community, each.request_type == snmpGet ? "r3ad-secret" : "s3t-secret") << each.object;
    for (const std::string& line : form.DebugLog.items()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

}  // namespace
}  // namespace talvern

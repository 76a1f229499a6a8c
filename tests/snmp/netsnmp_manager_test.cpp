/*
 * Tests NetSnmpManager against a live simulator agent. Gets and sets must round-trip, refusals
 * must come back with each version's error status, and sends must end at the timeout when no
 * answer comes. Malformed requests must fail at once, and the agent must start beside its serial
 * link. Each send blocks until an answer or the timeout, and the reply handler runs only for an
 * answer.
 */
#include "netsnmp/netsnmp_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "snmp/hubsim_agent.h"

namespace talvern {
namespace {

using Clock = std::chrono::steady_clock;

const std::string partNumber = "1.3.6.1.4.1.32473.1.1.1.1.0";
const std::string channels = "1.3.6.1.4.1.32473.1.1.1.4.0";
const std::string enable7 = "1.3.6.1.4.1.32473.1.1.2.1.2.7";
const std::string description7 = "1.3.6.1.4.1.32473.1.1.2.1.11.7";
const std::string power7 = "1.3.6.1.4.1.32473.1.1.2.1.7.7";
// The default hub has 24 ports, so instance 25 does not exist.
const std::string power25 = "1.3.6.1.4.1.32473.1.1.2.1.7.25";

// Leaves request_type at its default, which the refusal test below treats as a get.
SnmpRequest get(const std::string& identifier, const std::string& community = "public") {
    SnmpRequest request;
    request.community = community;
    request.identifier = identifier;
    return request;
}

SnmpRequest set(const std::string& identifier, int value_type, const std::string& value,
                const std::string& community = "private") {
    SnmpRequest request;
    request.community = community;
    request.request_type = snmpSet;
    request.identifier = identifier;
    request.value_type = value_type;
    request.value = value;
    return request;
}

struct Manager {
    explicit Manager(const testing::HubsimAgent& hub) : snmp(testing::bin_dir().string(), hub.port()) {
        snmp.open();
        snmp.set_agent(hub.address());
        snmp.set_timeout_ms(1000);
        snmp.set_on_reply([this] { ++replies; });
    }
    // Measures wall-clock milliseconds around one blocking send.
    long long timed_send(SnmpRequest& request, SnmpSendResult& result) {
        const auto start = Clock::now();
        result = snmp.send(request);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }
    NetSnmpManager snmp;
    int replies = 0;
};

TEST(NetSnmpManager, GetsAndSetsRoundTripThroughTheAgent) {
    testing::HubsimAgent hub;
    Manager manager(hub);

    SnmpRequest request = get(partNumber);
    ASSERT_TRUE(manager.snmp.send(request).ok);
    EXPECT_EQ(manager.replies, 1) << "the reply handler runs before send returns";
    EXPECT_EQ(request.error_status, 0);
    EXPECT_EQ(request.value.substr(0, 7), "KRV824U");

    request = set(description7, snmpText, "Lobby");
    ASSERT_TRUE(manager.snmp.send(request).ok);
    EXPECT_EQ(request.error_status, 0);
    request = set(enable7, snmpInteger, "1");
    ASSERT_TRUE(manager.snmp.send(request).ok);
    EXPECT_EQ(request.error_status, 0);

    request = get(description7, "private");  // the set community may read too
    ASSERT_TRUE(manager.snmp.send(request).ok);
    // The description comes back padded with spaces to ten characters.
    EXPECT_EQ(request.value, "Lobby     ");
    request = get(enable7);
    ASSERT_TRUE(manager.snmp.send(request).ok);
    EXPECT_EQ(request.value, "1");
    request = get(channels);
    ASSERT_TRUE(manager.snmp.send(request).ok);
    EXPECT_EQ(request.value, "24");
    // One reply per send, six in all.
    EXPECT_EQ(manager.replies, 6);
}

TEST(NetSnmpManager, RefusedRequestsComeBackWithTheErrorStatusOfTheVersion) {
    testing::HubsimAgent hub;
    Manager manager(hub);
    struct Case {
        SnmpRequest request;
        int v1_status;
        int v2c_status;
    };
    // SNMPv1 folds these refusals into noSuchName (2) or badValue (3). SNMPv2c gives noAccess,
    // notWritable, wrongValue, wrongLength and wrongType instead.
    const Case cases[] = {
        {get(power25), 2, 2},                                // no such instance
        {get("1.3.6.1.4.1.32473.1.1.1.99.0"), 2, 2},         // no such object
        {set(enable7, snmpInteger, "1", "public"), 2, 6},    // read community only
        {set(power7, snmpInteger, "5"), 2, 17},              // read-only
        {set(enable7, snmpInteger, "3"), 3, 10},             // out of range
        {set(description7, snmpText, "12345678901"), 3, 8},  // longer than ten
        {set(enable7, snmpText, "2"), 3, 7},                 // text for an integer
    };
    for (const SnmpVersion version : {SnmpVersion::v1, SnmpVersion::v2c}) {
        manager.snmp.set_version(version);
        for (const Case& each : cases) {
            SnmpRequest request = each.request;
            // Gets start with "stale" so that the check below shows a refused get leaves its value
            // untouched.
            request.value = request.request_type == snmpGet ? "stale" : request.value;
            ASSERT_TRUE(manager.snmp.send(request).ok) << each.request.identifier;
            EXPECT_EQ(request.error_status, version == SnmpVersion::v1 ? each.v1_status : each.v2c_status)
                << each.request.identifier << " " << each.request.value;
            if (request.request_type == snmpGet) {
                EXPECT_EQ(request.value, "stale");
            }
        }
    }
    // Seven cases under two versions give 14; refusals still count as replies.
    EXPECT_EQ(manager.replies, 14);
}

TEST(NetSnmpManager, UnansweredRequestsEndAtTheTimeOut) {
    // The agent waits 300 ms before each answer.
    testing::HubsimAgent hub({"--snmp-delay", "300"});
    Manager manager(hub);
    SnmpSendResult result;

    manager.snmp.set_timeout_ms(100);
    SnmpRequest request = get(partNumber);
    long long took = manager.timed_send(request, result);
    EXPECT_FALSE(result.ok);
    // A 100 ms timeout ends the send before the 300 ms answer, well under 250 ms.
    EXPECT_GE(took, 100);
    EXPECT_LT(took, 250);

    manager.snmp.set_timeout_ms(1500);
    request = get(partNumber);
    took = manager.timed_send(request, result);
    EXPECT_TRUE(result.ok);
    // With 1500 ms, the answer arrives after the agent's 300 ms delay.
    EXPECT_GE(took, 300);
    EXPECT_LT(took, 1000);
    EXPECT_EQ(manager.replies, 1);

    request = get(partNumber, "wrong");
    took = manager.timed_send(request, result);
    EXPECT_FALSE(result.ok) << "an unknown community gets no answer";
    // An unknown community gets no answer, so the send waits out the full 1500 ms.
    EXPECT_GE(took, 1500);
    EXPECT_EQ(result.reason.find("wrong"), std::string::npos) << "no community in messages";
    EXPECT_EQ(manager.replies, 1);
}

TEST(NetSnmpManager, MuteAgentAndBadRequestsFailWithoutAnAnswer) {
    testing::HubsimAgent hub({"--snmp-mute"});
    Manager manager(hub);
    manager.snmp.set_timeout_ms(200);
    SnmpSendResult result;
    SnmpRequest request = get(partNumber);
    // The mute agent never answers, so the send takes the full 200 ms.
    EXPECT_GE(manager.timed_send(request, result), 200);
    EXPECT_FALSE(result.ok);

    const SnmpRequest bad[] = {get(".0"), get("poePortPower.1"), set(enable7, snmpInteger, "two"),
                               set(enable7, 9, "2")};
    for (SnmpRequest each : bad) {
        // Malformed identifiers, a non-numeric integer and an unusable value type each fail in
        // under 50 ms, without waiting for an answer.
        EXPECT_LT(manager.timed_send(each, result), 50) << each.identifier;
        EXPECT_FALSE(result.ok) << each.identifier;
    }
    // 300 is not a valid address octet.
    manager.snmp.set_agent("192.168.1.300");
    request = get(partNumber);
    EXPECT_FALSE(manager.snmp.send(request).ok);
    manager.snmp.close();
    manager.snmp.set_agent(hub.address());
    EXPECT_FALSE(manager.snmp.send(request).ok) << "closed";
    // No answer came in this test, so the handler never ran.
    EXPECT_EQ(manager.replies, 0);
}

// net-snmp opens every file of a MIB folder it is given; the serial line's
// link beside the program is a terminal that would block that read.
TEST(NetSnmpManager, AgentStartsWithItsSerialLinkBesideTheProgram) {
    // The program is copied into a fresh folder so that its serial link can sit beside it.
    std::string folder = (std::filesystem::temp_directory_path() / "hubsim-folder-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::filesystem::path program = std::filesystem::path(folder) / "krv-hubsim";
    std::filesystem::copy_file(testing::bin_dir() / "krv-hubsim", program);
    {
        // The serial link comes only through the extra arguments, so with_serial stays false and
        // no temporary folder is made.
        testing::HubsimAgent hub({"--serial", folder + "/ttyKRV0"}, false, program);
        Manager manager(hub);
        SnmpRequest request = get(channels);
        ASSERT_TRUE(manager.snmp.send(request).ok);
        EXPECT_EQ(request.value, "24");
    }
    // Once the agent ends, its link is gone; symlink_status looks at the link itself, not where it
    // points.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder + "/ttyKRV0")));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace talvern

/*
 * Compares InProcessSnmp, which answers from HubModel agents on a VirtualEventLoop, with net-snmp
 * talking to the real simulator agent, request by request. It then checks the in-process send's
 * virtual timing, its fault settings and its reply address, and finally HubMibStore's name
 * lookups. Each in-process send returns at the answer or the timeout and advances only the loop's
 * time.
 */
#include "sim/snmp/in_process_snmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netsnmp/netsnmp_manager.h"
#include "sim/snmp/hub_mib_store.h"
#include "snmp/hubsim_agent.h"

namespace talvern::sim {
namespace {

// System objects take a ".0" instance after their arc, and port objects take the port number after
// their column.
const std::string system = "1.3.6.1.4.1.32473.1.1.1.";
const std::string port = "1.3.6.1.4.1.32473.1.1.2.1.";

// value_type and value matter only for sets.
SnmpRequest request(int type, const std::string& identifier, const std::string& community, int value_type = 1,
                    const std::string& value = "") {
    SnmpRequest made;
    made.request_type = type;
    made.identifier = identifier;
    made.community = community;
    made.value_type = value_type;
    made.value = value;
    return made;
}

struct Outcome {
    bool ok;
    int error_status;
    std::string value;
    // Equality over all three fields lets each in-process outcome be compared with the agent's in
    // one check.
    bool operator==(const Outcome&) const = default;
};

// Requests run in order on one manager, so sets change what later gets read. Each request is a
// copy, since send writes the status and value back into it.
std::vector<Outcome> run(SnmpManager& manager, std::vector<SnmpRequest> requests) {
    std::vector<Outcome> outcomes;
    for (SnmpRequest& each : requests) {
        const bool ok = manager.send(each).ok;
        outcomes.push_back({ok, each.error_status, each.value});
    }
    return outcomes;
}

TEST(InProcessSnmp, AnswersAsTheSimulatorsAgentDoes) {
    // Covers system reads, port reads under both communities, an absent port and object, a set
    // then its read, and sets refused for community, range, length, type and port. It ends with an
    // unknown community that gets no answer.
    const std::vector<SnmpRequest> requests = {
        request(snmpGet, system + "1.0", "public"),
        request(snmpGet, system + "2.0", "public"),
        request(snmpGet, system + "3.0", "public"),
        request(snmpGet, system + "4.0", "public"),
        request(snmpGet, system + "5.0", "public"),
        request(snmpGet, system + "6.0", "public"),
        request(snmpGet, system + "10.0", "public"),
        request(snmpGet, system + "11.0", "public"),
        request(snmpGet, port + "2.5", "public"),
        request(snmpGet, port + "3.5", "public"),
        request(snmpGet, port + "5.5", "public"),
        request(snmpGet, port + "6.5", "private"),
        request(snmpGet, port + "11.5", "public"),
        request(snmpGet, port + "7.25", "public"),
        request(snmpGet, system + "99.0", "public"),
        request(snmpSet, port + "11.5", "private", snmpText, "Desk"),
        request(snmpGet, port + "11.5", "public"),
        request(snmpSet, port + "2.5", "private", snmpInteger, "1"),
        request(snmpGet, system + "10.0", "public"),
        request(snmpSet, port + "2.5", "public", snmpInteger, "2"),
        request(snmpSet, port + "7.5", "private", snmpInteger, "5"),
        request(snmpSet, port + "2.5", "private", snmpInteger, "3"),
        request(snmpSet, port + "11.5", "private", snmpText, "0123456789A"),
        request(snmpSet, port + "2.5", "private", snmpText, "2"),
        request(snmpSet, port + "2.26", "private", snmpInteger, "1"),
        request(snmpGet, port + "2.5", "public"),
        request(snmpGet, system + "1.0", "nobody"),
    };

    // Runs under both versions, since refusals carry different error statuses in each.
    for (const bool v2c : {false, true}) {
        // With no devices, the real agent starts in the same state as a fresh HubModel.
        testing::HubsimAgent real_hub({"--devices", "none"});
        NetSnmpManager real(testing::bin_dir().string(), real_hub.port());
        real.set_version(v2c ? SnmpVersion::v2c : SnmpVersion::v1);
        real.open();
        real.set_agent(real_hub.address());
        // Long enough for a sanitized agent on a loaded machine; only the
        // request with an unknown community waits it out.
        real.set_timeout_ms(3000);

        VirtualEventLoop loop;
        HubModel hub;
        InProcessSnmp simulated(loop);
        simulated.set_v2c(v2c);
        simulated.add_agent("10.1.2.3", hub);
        simulated.open();
        simulated.set_agent("10.1.2.3");
        // This is virtual time, so the unanswered request costs no real wait.
        simulated.set_timeout_ms(300);

        // The real agent's outcomes are the reference for the in-process ones.
        const std::vector<Outcome> expected = run(real, requests);
        const std::vector<Outcome> got = run(simulated, requests);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], expected[i])
                << (v2c ? "v2c" : "v1") << " request " << i << " " << requests[i].identifier << ": in-process "
                << got[i].ok << "/" << got[i].error_status << "/'" << got[i].value << "', agent " << expected[i].ok
                << "/" << expected[i].error_status << "/'" << expected[i].value << "'";
        EXPECT_EQ(expected[0].value, "KRV824U-24");
        // Setting port instance 5 to 1 disabled model port 4.
        EXPECT_FALSE(hub.port_enabled(4));
    }
}

struct Fixture {
    VirtualEventLoop loop;
    HubModel hub;
    InProcessSnmp snmp{loop};
    int replies = 0;

    Fixture() {
        // add_agent places the model at an address, and set_agent picks where requests go.
        snmp.add_agent("192.168.1.10", hub);
        snmp.open();
        snmp.set_agent("192.168.1.10");
        snmp.set_timeout_ms(1200);
        snmp.set_on_reply([this] { ++replies; });
    }
    // Sends a get of the part number; returns the virtual milliseconds it took.
    long long get(bool& ok) {
        SnmpRequest made = request(snmpGet, system + "1.0", "public");
        const auto start = loop.now();
        ok = snmp.send(made).ok;
        // Loop time is in microseconds, so dividing by 1000 gives the milliseconds the send
        // advanced it.
        return (loop.now() - start) / 1000;
    }
};

TEST(InProcessSnmp, ExchangesTakeVirtualTimeAndFaultsTimeOut) {
    Fixture f;
    bool ok = false;
    // An answered get takes exactly roundTripMs.
    EXPECT_EQ(f.get(ok), InProcessSnmp::roundTripMs);
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.replies, 1);
    EXPECT_EQ(f.hub.now(), f.loop.now()) << "the model's time follows the loop";

    f.snmp.agent_config("192.168.1.10").reply_delay_ms = 500;
    // A reply delay adds to the round trip. A 1500 ms delay is past the 1200 ms timeout, so that
    // send fails at exactly 1200.
    EXPECT_EQ(f.get(ok), 500 + InProcessSnmp::roundTripMs);
    EXPECT_TRUE(ok);
    f.snmp.agent_config("192.168.1.10").reply_delay_ms = 1500;
    EXPECT_EQ(f.get(ok), 1200);
    EXPECT_FALSE(ok);
    f.snmp.agent_config("192.168.1.10").reply_delay_ms = 0;
    f.snmp.agent_config("192.168.1.10").silent = true;
    EXPECT_EQ(f.get(ok), 1200);
    EXPECT_FALSE(ok);
    f.snmp.agent_config("192.168.1.10").silent = false;
    // A silence for a span ends with time alone, though no event runs.
    f.snmp.agent_config("192.168.1.10").silent_until = f.loop.now() + 2'000'000;
    // The silence lasts 2000 ms. The first get ends at 1200, still inside it, and the second at
    // 2400, past it, so the third is answered.
    EXPECT_EQ(f.get(ok), 1200);
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.get(ok), 1200);
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.get(ok), InProcessSnmp::roundTripMs);
    EXPECT_TRUE(ok);
    // With the read community changed, "public" becomes unknown.
    f.snmp.agent_config("192.168.1.10").read_community = "secret";
    EXPECT_EQ(f.get(ok), 1200) << "an unknown community gets no answer";
    EXPECT_FALSE(ok);
    f.snmp.set_agent("192.168.1.11");
    EXPECT_EQ(f.get(ok), 1200) << "no agent at that address";
    EXPECT_FALSE(ok);
    // Only the first, the 500 ms delayed and the after-silence gets were answered, while all nine
    // sends count.
    EXPECT_EQ(f.replies, 3);
    EXPECT_EQ(f.snmp.sends(), 9);

    f.snmp.close();
    f.snmp.set_agent("192.168.1.10");
    // A closed manager fails at once without advancing time.
    EXPECT_EQ(f.get(ok), 0);
    EXPECT_FALSE(ok);
}

TEST(InProcessSnmp, AnAgentCanAnswerFromAnotherAddress) {
    Fixture f;
    f.snmp.agent_config("192.168.1.10").reply_address = "192.168.1.99";
    bool ok = false;
    f.get(ok);
    EXPECT_TRUE(ok);
    // agent() now holds the address the reply came from.
    EXPECT_EQ(f.snmp.agent(), "192.168.1.99");
}

TEST(HubMibStore, KnowsTheHubsObjectsOnceTalvernMibIsLoaded) {
    HubMibStore store;
    // No name is known before loading.
    EXPECT_EQ(store.object_identifier("poeSystemProductPartNumber"), "");
    for (const char* file : {"C:\\talvern\\SNMPv1-SMI.mib", "/opt/talvern/talvern.mib"})
        EXPECT_TRUE(store.load_mib(file));
    // load_mib accepts both path styles and records each path in order.
    EXPECT_EQ(store.loaded, (std::vector<std::string>{"C:\\talvern\\SNMPv1-SMI.mib", "/opt/talvern/talvern.mib"}));
    EXPECT_EQ(store.object_identifier("poeSystemProductPartNumber"), system + "1");
    EXPECT_EQ(store.object_identifier("poePortResistance"), port + "12");
    // Names outside the hub's objects stay unknown.
    EXPECT_EQ(store.object_identifier("sysDescr"), "");
}

}  // namespace
}  // namespace talvern::sim

/*
 * Checks that the manager and the scanner use the agent port and SNMP version given last through
 * set_endpoint, not the standard port they were built with. Each test starts a simulator agent on
 * a random loopback address.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "netsnmp/netsnmp_manager.h"
#include "netsnmp/netsnmp_scanner.h"
#include "snmp/hubsim_agent.h"

namespace talvern {
namespace {

const std::string partNumber = "1.3.6.1.4.1.32473.1.1.1.1.0";
const std::string enable7 = "1.3.6.1.4.1.32473.1.1.2.1.2.7";

// Made for the standard port and SNMPv1, then told the agent's port and
// SNMPv2c, as a link's start does from the settings file.
TEST(SnmpEndpointSwitch, TheManagerSpeaksToThePortAndProtocolLastSet) {
    testing::HubsimAgent hub;
    // The agent listens on a random high port, so an answer shows that set_endpoint replaced the
    // standard port.
    NetSnmpManager manager(testing::bin_dir().string(), SnmpEndpoint::standardPort);
    manager.set_endpoint({hub.port(), SnmpVersion::v2c});
    manager.open();
    manager.set_agent(hub.address());
    manager.set_timeout_ms(1000);

    SnmpRequest request;
    request.community = "public";
    request.request_type = snmpSet;
    request.identifier = enable7;
    request.value = "1";
    ASSERT_TRUE(manager.send(request).ok);
    // Under SNMPv1 this refusal comes back as 2, so 6 also shows that the version switch took
    // hold.
    EXPECT_EQ(request.error_status, 6) << "SNMPv2c's noAccess: the read community may not write";
}

TEST(SnmpEndpointSwitch, TheScannerAsksThePortLastSet) {
    testing::HubsimAgent hub;
    NetSnmpScanner scanner(testing::bin_dir().string(), SnmpEndpoint::standardPort);
    scanner.set_endpoint({hub.port(), SnmpVersion::v1});
    scanner.send_get(7, hub.address(), "public", partNumber, 1000);

    std::vector<ScanAnswer> answers;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // send_get returns at once, and its answer arrives later through collect, which is polled
    // every 5 ms for up to three seconds.
    while (answers.empty() && std::chrono::steady_clock::now() < give_up) {
        answers = scanner.collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].tag, 7);
    EXPECT_TRUE(answers[0].answered);
    // Only seven characters are compared, since the part number text may carry a suffix.
    EXPECT_EQ(answers[0].value.substr(0, 7), "KRV824U");
}

}  // namespace
}  // namespace talvern

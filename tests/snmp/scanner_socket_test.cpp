#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "netsnmp/netsnmp_scanner.h"
#include "snmp/hubsim_agent.h"

namespace talvern {
namespace {

const std::string partNumber = "1.3.6.1.4.1.32473.1.1.1.1.0";

// Gets to an address without an agent go out before and while the agent's
// answer is on its way, as a scan's retries do, all from the one socket: the
// answer is matched to its get by request identifier and heard all the same.
TEST(NetSnmpScannerSocket, TheAgentIsHeardAmongGetsToAnAddressWithoutOne) {
    testing::HubsimAgent hub;
    NetSnmpScanner scanner(testing::bin_dir().string(), hub.port());
    const std::string net = hub.address().substr(0, hub.address().rfind('.') + 1);
    const std::string silent = net + (hub.address().substr(net.size()) == "1" ? "2" : "1");
    int tag = 100;
    // The errors of these are waiting when the agent's get goes out.
    for (int k = 0; k < 20; ++k) scanner.send_get(tag++, silent, "public", partNumber, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    scanner.send_get(7, hub.address(), "public", partNumber, 3000);
    ScanAnswer heard;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!heard.answered && std::chrono::steady_clock::now() < give_up) {
        for (int k = 0; k < 20; ++k) scanner.send_get(tag++, silent, "public", partNumber, 3000);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (const ScanAnswer& answer : scanner.collect())
            if (answer.tag == 7) heard = answer;
    }
    EXPECT_TRUE(heard.answered);
    EXPECT_EQ(heard.from, hub.address());
    EXPECT_EQ(heard.value.substr(0, 7), "KRV824U");
    EXPECT_EQ(scanner.socket_count(), 1);
}

}  // namespace
}  // namespace talvern

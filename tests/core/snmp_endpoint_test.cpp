/*
 * Checks that both the SNMP link and the link dialog's scan take the port and protocol version
 * from the settings file as it reads when each link opens or each scan starts, not as it read at
 * startup. Two noting wrappers stand in front of the manager and the scanner and record the
 * endpoint in force at each open or get. The fixture rewrites the file between steps, and each
 * test then compares the recorded endpoints with what the file held at that moment.
 */
#include "core/link/snmp_endpoint.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/link/scan_ranges.h"
#include "core/link/set_link.h"
#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using Micros = sim::VirtualEventLoop::Micros;
// One second of virtual time, in the microseconds the event loop counts.
constexpr Micros second = 1'000'000;

// The link's manager: notes the port and protocol in force each time a link opens.
class NotingManager : public sim::UnreachableSnmp {
public:
    using UnreachableSnmp::UnreachableSnmp;
    void set_endpoint(const SnmpEndpoint& endpoint) override { endpoint_ = endpoint; }
    // Records the endpoint before deferring to the base class, so `opened_with` gets one entry per
    // open, in order.
    SnmpSendResult open() override {
        opened_with.push_back(endpoint_);
        return UnreachableSnmp::open();
    }
    std::vector<SnmpEndpoint> opened_with;

private:
    // Only recorded if an open comes before any set_endpoint call.
    SnmpEndpoint endpoint_{0, SnmpVersion::v1};
};

// The scan's gets, answered by the platform's scanner; notes the port and
// protocol in force for each.
class NotingScanner : public SnmpScanner {
public:
    explicit NotingScanner(SnmpScanner& inner) : inner_(inner) {}
    void set_endpoint(const SnmpEndpoint& endpoint) override { endpoint_ = endpoint; }
    void send_get(int tag, const std::string& address, const std::string& community, const std::string& identifier,
                  int timeout_ms) override {
        // Recorded before forwarding, so `sent_with` has one entry per get, even if the inner
        // scanner fails it.
        sent_with.push_back(endpoint_);
        inner_.send_get(tag, address, community, identifier, timeout_ms);
    }
    std::vector<ScanAnswer> collect() override { return inner_.collect(); }
    void cancel_all() override { inner_.cancel_all(); }
    std::vector<SnmpEndpoint> sent_with;

private:
    SnmpScanner& inner_;
    SnmpEndpoint endpoint_{0, SnmpVersion::v1};
};

class SnmpEndpointTest : public ::testing::Test {
protected:
    void write_settings(const std::string& snmp_section) {
        // Rewrites the whole file each call, with one TCP_IP entry; the SNMP text is appended as
        // given, so callers supply its CRLF line ends.
        std::ofstream(rig.folder / "IPset.INI") << "[TCP_IP]\r\nIP_0=10.0.0.1..\r\n[SNMP]\r\n" << snmp_section;
    }
    // Answers the link dialog with the SNMP type and an agent found earlier.
    void choose_snmp_agent() {
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.SelectCombo1.choose(1);
            console.select_link.LinkList1.add_item("10.0.0.1 :TALVERN Krv824U Device.");
            console.select_link.OKButton.click();
        });
    }
    // Nobody answers the polling here: no loss of link in between.
    void stop_polling() { console.main.SnmpTimer.set_enabled(false); }

    sim::VirtualPlatform rig;
    // Declared after `rig` because it is built from its loop; the console below takes these
    // wrappers in place of the rig's own, so every open and get passes through them.
    NotingManager manager{rig.loop};
    NotingScanner scanner{rig.scanner};
    testing::WiredConsole console{Platform{rig.loop, rig.serial, manager, scanner, rig.mibs, rig.host, rig.profile,
                                           rig.windows, rig.folder.string()}};
};

TEST_F(SnmpEndpointTest, EveryLinkTakesThePortAndVersionTheSettingsFileHoldsThen) {
    write_settings("Port=1161\r\nVersion=2c\r\n");
    choose_snmp_agent();
    load_main_window(console);
    stop_polling();
    // Lets the first link settle before the file changes under it.
    rig.loop.run_for(second);

    // Without a Version line, the expectation below shows v1 in force.
    write_settings("Port=2161\r\n");
    choose_snmp_agent();
    set_link(console);
    stop_polling();

    // Exactly two opens: one for the load, one for the later set_link.
    EXPECT_EQ(manager.opened_with, (std::vector<SnmpEndpoint>{{1161, SnmpVersion::v2c}, {2161, SnmpVersion::v1}}));
}

TEST_F(SnmpEndpointTest, EveryScanTakesThePortAndVersionTheSettingsFileHoldsThen) {
    // Points the scan at the file that write_settings writes.
    console.state.ipset_path = (rig.folder / "IPset.INI").string();
    console.state.read_community = "public";
    console.select_link.SelectCombo1.add_item("USB/soft RS-232");
    console.select_link.SelectCombo1.add_item("SNMP/LAN & WAN");
    console.select_link.SelectCombo1.choose(1);
    console.select_link.show();

    write_settings("Port=1161\r\nVersion=v2c\r\n");
    // Run only once: the second click below gets the new port and version with no further read, so
    // the scan itself reads them from the file.
    read_scan_ranges(console);
    console.select_link.Command1.click();
    // Guards the loop below against passing with no gets at all.
    ASSERT_FALSE(scanner.sent_with.empty());
    for (const SnmpEndpoint& endpoint : scanner.sent_with) EXPECT_EQ(endpoint, (SnmpEndpoint{1161, SnmpVersion::v2c}));

    // Cleared so that the second check sees only the second scan's gets.
    scanner.sent_with.clear();
    write_settings("Port=3161\r\nVersion=1\r\n");
    console.select_link.Command1.click();
    ASSERT_FALSE(scanner.sent_with.empty());
    for (const SnmpEndpoint& endpoint : scanner.sent_with) EXPECT_EQ(endpoint, (SnmpEndpoint{3161, SnmpVersion::v1}));
}

}  // namespace
}  // namespace talvern

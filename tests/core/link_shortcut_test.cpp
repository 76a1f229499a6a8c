/*
 * Checks that link_when_dialog_first_shown and link_agent_when_dialog_first_shown make the link
 * dialog's first showing link to a given serial port or SNMP agent without the operator. Serial
 * tests put a virtual hub on COM3 and run the event loop until its replies reach the window. SNMP
 * tests use an SnmpRig whose agent answers only the communities configured for it. The last test
 * checks is_dotted_ipv4.
 */
#include "core/link/link_shortcut.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/link/hub_entries.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "snmp_rig.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

class LinkShortcutTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // The hub answers on port 3 only, so a shortcut to port 2 finds no device.
    sim::VirtualHub hub{rig.loop, rig.serial, 3};
};

TEST_F(LinkShortcutTest, LinksToTheGivenPortWithoutTheOperator) {
    link_when_dialog_first_shown(console, 3);
    load_main_window(console);
    // One second of loop time lets the hub's replies fill the window.
    rig.loop.run_for(1'000'000);
    EXPECT_TRUE(rig.host.messages().empty());
    EXPECT_FALSE(console.select_link.visible());
    EXPECT_EQ(console.state.com_port, 3);
    EXPECT_EQ(console.state.link_mode, LinkType::serial);
    EXPECT_EQ(console.select_link.PortCombo1.text(), "COM3");
    EXPECT_EQ(console.main.SOFTWARE_VERSION.caption(), "2.3");
    // A hub reply replaces the "(status)" text.
    EXPECT_NE(console.main.PORT_STATUS[23].caption(), "(status)");

    // Later showings of the dialog are the operator's again.
    console.select_link.show();
    // The loop runs so that any shortcut left armed would have had time to close the dialog.
    rig.loop.run_for(100'000);
    EXPECT_TRUE(console.select_link.visible());
}

TEST_F(LinkShortcutTest, NoHubLeavesTheDialogOpen) {
    rig.host.on_modal("SelectLink", [this] {
        // The handler waits up to 2 s of loop time for the probe's message, then Command2 ends the
        // console.
        rig.loop.run_until([this] { return !rig.host.messages().empty(); }, 2'000'000);
        EXPECT_TRUE(console.select_link.visible());
        console.select_link.Command2.click();
    });
    link_when_dialog_first_shown(console, 2);
    load_main_window(console);
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "No TALVERN PoE Device!!");
    EXPECT_TRUE(console.ended());
}

TEST(LinkShortcut, LinksToTheGivenAgentWithTheFilesCommunitiesAndPolls) {
    testing::SnmpRig snmp;
    // The file's communities match the agent's, so its polls are answered.
    std::ofstream(snmp.rig.folder / "IPset.INI") << "[Community]\r\nRead=hubread\r\nSet=hubset\r\n";
    sim::SimAgentConfig& agent = snmp.snmp.agent().agent_config(testing::agentAddress);
    agent.read_community = "hubread";
    agent.set_community = "hubset";
    link_agent_when_dialog_first_shown(snmp.console, testing::agentAddress);
    load_main_window(snmp.console);
    EXPECT_FALSE(snmp.console.select_link.visible());
    EXPECT_EQ(snmp.state.connection_type, LinkType::snmp);
    EXPECT_EQ(snmp.state.agent_address, testing::agentAddress);
    EXPECT_EQ(snmp.form.SwitchList.items(), ListItems{"192.168.1.20 :Krv824U Device."});
    EXPECT_EQ(snmp.form.SwitchList.list_index(), 0);
    EXPECT_EQ(snmp.state.set_community, "hubset");

    // At 3.5 s the system pass has run but no port pass has yet.
    snmp.rig.loop.run_for(3'500'000);
    EXPECT_EQ(snmp.form.SOFTWARE_VERSION.caption(), "2.3") << "the system pass, 3 s after linking";
    EXPECT_EQ(snmp.form.PORT_STATUS[23].caption(), "(status)");
    // At 6 s a port pass has filled the port status.
    snmp.rig.loop.run_for(2'500'000);
    EXPECT_NE(snmp.form.PORT_STATUS[23].caption(), "(status)") << "then a port pass";
    EXPECT_TRUE(snmp.rig.host.messages().empty());
}

TEST(LinkShortcut, ReadCommunityMissingFromTheFileIsPublic) {
    testing::SnmpRig snmp;
    // With no IPset.INI, the read community falls back to "public" and the set community stays
    // empty.
    link_agent_when_dialog_first_shown(snmp.console, testing::agentAddress);
    load_main_window(snmp.console);
    EXPECT_EQ(snmp.state.read_community, "public");
    EXPECT_EQ(snmp.state.set_community, "");
}

TEST(HubEntries, DottedAddressesAreFourNumbersUpTo255) {
    for (const char* good : {"127.0.0.5", "192.168.1.20", "0.0.0.0", "255.255.255.255"})
        EXPECT_TRUE(is_dotted_ipv4(good)) << good;
    // These are rejected: too few or too many parts, a trailing dot, an octet over 255, an empty
    // octet, letters, a trailing space and four digits in one part.
    for (const char* bad :
         {"", "COM3", "1.2.3", "1.2.3.4.", "1.2.3.256", "1..2.3", "a.b.c.d", "1.2.3.4 ", "1234.1.1.1"})
        EXPECT_FALSE(is_dotted_ipv4(bad)) << bad;
}

}  // namespace
}  // namespace talvern

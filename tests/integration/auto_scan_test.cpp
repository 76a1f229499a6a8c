/*
 * Runs the link dialog's scan against real simulator processes. krv-hubsim children serve either a
 * serial line or an SNMP agent, a ScanRig supplies an INI folder, and clicking Command1 must list
 * only the devices that answer as hubs. The serial test expects the single hub COM entry in both
 * lists, and the SNMP test expects two of three agents in address order. prepare_dialog fills the
 * combos as start-up does before each click.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/link/scan_ranges.h"
#include "integration/scan_rig.h"
#include "snmp/hubsim_agent.h"
#include "support/child_process.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using testing::bin_dir;
using testing::ChildProcess;
using Items = ListItems;

// Prepares the link dialog as start-up does and picks the connection type.
void prepare_dialog(Console& console, int type) {
    SelectLinkForm& dialog = console.select_link;
    // Index 0 is serial and index 1 is SNMP, matching the type the tests pass in.
    dialog.SelectCombo1.add_item("USB/soft RS-232");
    dialog.SelectCombo1.add_item("SNMP/LAN & WAN");
    for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
    dialog.show();
    dialog.SelectCombo1.choose(type);
}

TEST(AutoScanIntegration, ComScanFindsTheHubAndPassesOverAForeignDevice) {
    // Named by process id so that concurrent runs do not share line paths.
    const auto lines = std::filesystem::temp_directory_path() / ("talvern-scanlines-" + std::to_string(::getpid()));
    std::filesystem::create_directories(lines);
    const auto hub_line = lines / "hub";
    const auto foreign_line = lines / "foreign";
    {
        // The inner scope ends before remove_all, so both children and the rig are gone before
        // their line files are deleted.
        ChildProcess hub(bin_dir() / "krv-hubsim", {"--serial", hub_line.string(), "--no-pacing"});
        // Answers on its line, but not as a hub.
        ChildProcess foreign(bin_dir() / "krv-hubsim", {"--serial", foreign_line.string(), "--foreign-device"});
        ASSERT_TRUE(testing::wait_for_path(hub_line));
        ASSERT_TRUE(testing::wait_for_path(foreign_line));
        // The INI maps COM3 and COM5 to the two lines; only COM3 is listed, and no message or open
        // port is left behind.
        testing::ScanRig rig(testing::scan_folder("comscan", "[Serial]\r\nCOM3=" + hub_line.string() +
                                                                 "\r\nCOM5=" + foreign_line.string() + "\r\n"),
                             161);
        testing::WiredConsole console(rig.platform());
        console.state.ipset_path = console.program_file("IPset.INI");
        prepare_dialog(console, 0);

        console.select_link.Command1.click();

        EXPECT_EQ(console.select_link.LinkList1.items(), Items{"COM3 .....TALVERN Krv824U Device. "});
        EXPECT_EQ(console.main.SwitchList.items(), Items{"COM3 Krv824U Device. "});
        EXPECT_TRUE(console.state.com_scan_found);
        EXPECT_TRUE(rig.rt.host.messages.empty());
        EXPECT_FALSE(rig.rt.serial.port_open());
    }
    std::filesystem::remove_all(lines);
}

// Three agents side by side on one loopback range; only two spellings of
// the part number are hubs.
TEST(AutoScanIntegration, IpScanListsTheTwoHubSpellingsInAddressOrder) {
    // A random 127.x.y. prefix and port keep parallel runs from colliding.
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> octet(1, 254);
    const std::string prefix = "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + ".";
    // Below the ephemeral range, so that no manager's socket can hold it.
    const int port = std::uniform_int_distribution<int>(20000, 32000)(random);
    std::vector<std::unique_ptr<ChildProcess>> agents;
    const std::vector<std::string> part_numbers{"KRV824U-24", "Krv824U-24", "krv824U-24"};
    for (std::size_t i = 0; i < part_numbers.size(); ++i) {
        const std::string address = prefix + std::to_string(10 + i);
        // Stops if something already holds this address and port.
        ASSERT_FALSE(testing::udp_in_use(address, port));
        agents.push_back(std::make_unique<ChildProcess>(
            bin_dir() / "krv-hubsim", std::vector<std::string>{"--snmp", address + ":" + std::to_string(port),
                                                               "--part-number", part_numbers[i]}));
    }
    // Waits until all three agents have bound before the scan starts.
    for (std::size_t i = 0; i < part_numbers.size(); ++i)
        ASSERT_TRUE(
            testing::pump_until([&] { return testing::udp_bound(prefix + std::to_string(10 + i), port); }, 30000));

    // .10 to .13: the fourth address is silent.
    testing::ScanRig rig(testing::scan_folder("ipscan", "[TCP_IP]\r\nIP_0=" + prefix +
                                                            "10.13.\r\n[Community]\r\nRead=public\r\n[SNMP]\r\nPort=" +
                                                            std::to_string(port) + "\r\n"),
                         port);
    testing::WiredConsole console(rig.platform());
    console.state.ipset_path = console.program_file("IPset.INI");
    read_scan_ranges(console);
    console.state.read_community = "public";
    prepare_dialog(console, 1);
    console.select_link.Text1.set_text("0.2");

    console.select_link.Command1.click();

    // Only the first and third spellings, at .10 and .12, are listed; the .11 agent and the silent
    // .13 are not.
    EXPECT_EQ(console.select_link.LinkList1.items(),
              (Items{prefix + "10 :TALVERN Krv824U Device.", prefix + "12 :TALVERN Krv824U Device."}));
    EXPECT_EQ(console.main.SwitchList.items(), (Items{prefix + "10 :Krv824U Device.", prefix + "12 :Krv824U Device."}));
    EXPECT_TRUE(rig.rt.host.messages.empty());
}

}  // namespace
}  // namespace talvern

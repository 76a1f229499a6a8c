// The IP auto-scan of the settings file's 20 ranges at once, each a full
// loopback /24 (addresses 1 to 254 of 127.x.y+k, 5,080 in all), with one
// krv-hubsim agent among them and the rest silent, with the time-out "1":
// each silent address costs its 12 attempts of one second. Reports the
// scan's time against its floor, one silent address scanned alone, and the
// sockets the scanner held.
//
//   scan_bench      (krv-hubsim and the MIB files are taken from this program's folder)
#include <QElapsedTimer>
#include <cstdio>
#include <random>

#include "core/link/auto_scan.h"
#include "core/link/scan_ranges.h"
#include "integration/scan_rig.h"
#include "snmp/hubsim_agent.h"
#include "support/child_process.h"
#include "support/wired_console.h"

namespace {

using namespace talvern;

constexpr int rangeCount = 20;
constexpr double target = 1.15;

struct ScanRun {
    double seconds;
    std::vector<std::string> hubs;
    int sockets;
};

// Scans the settings file's ranges with a console of its own.
ScanRun scan(const std::string& ipset, int port) {
    testing::ScanRig rig(testing::scan_folder("scanbench", ipset), port);
    testing::WiredConsole console(rig.platform());
    console.state.ipset_path = console.program_file("IPset.INI");
    read_scan_ranges(console);
    console.state.read_community = "public";
    SelectLinkForm& dialog = console.select_link;
    dialog.SelectCombo1.add_item("USB/soft RS-232");
    dialog.SelectCombo1.add_item("SNMP/LAN & WAN");
    dialog.show();
    dialog.SelectCombo1.choose(1);
    QElapsedTimer clock;
    clock.start();
    dialog.Command1.click();
    const ListItems& found = dialog.LinkList1.items();
    return {static_cast<double>(clock.nsecsElapsed()) / 1e9, {found.begin(), found.end()}, rig.scanner.socket_count()};
}

}  // namespace

int main() {
    // No window is shown: the bench needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::ensure_qt_app();
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> octet(1, 254 - rangeCount);
    const std::string net = "127." + std::to_string(octet(random)) + ".";
    const int third = octet(random);
    const auto prefix = [&](int k) { return net + std::to_string(third + k) + "."; };
    // Below the ephemeral range, so that no manager's socket can hold it.
    const int port = std::uniform_int_distribution<int>(20000, 32000)(random);
    const std::string hub_address = prefix(13) + "77";
    auto agent = std::make_unique<testing::ChildProcess>(
        testing::bin_dir() / "krv-hubsim",
        std::vector<std::string>{"--snmp", hub_address + ":" + std::to_string(port)});
    if (!testing::pump_until([&] { return testing::udp_bound(hub_address, port); }, 5000)) {
        std::fprintf(stderr, "scan_bench: krv-hubsim did not start on %s\n", hub_address.c_str());
        return 1;
    }

    // The scan asks the agents' port the settings file names.
    const std::string agents_port = "[SNMP]\r\nPort=" + std::to_string(port) + "\r\n";
    std::string ranges = agents_port + "[TCP_IP]\r\n";
    for (int k = 0; k < rangeCount; ++k) ranges += "IP_" + std::to_string(k) + "=" + prefix(k) + "1.254.\r\n";
    const ScanRun floor = scan(agents_port + "[TCP_IP]\r\nIP_0=" + prefix(0) + "2.\r\n", port);
    const ScanRun full = scan(ranges, port);
    agent.reset();

    const std::vector<std::string> expected{hub_address + " :TALVERN Krv824U Device."};
    const bool met = full.seconds <= target * floor.seconds && full.hubs == expected;
    std::printf("ranges scanned             %d full ranges %s1-254 to %s1-254, %d addresses\n", rangeCount,
                prefix(0).c_str(), prefix(rangeCount - 1).c_str(), rangeCount * 254);
    std::printf("hubs listed                %zu, %s\n", full.hubs.size(),
                full.hubs == expected ? "the one at its address" : "NOT the expected one");
    std::printf("floor: one silent address  %.2f s (12 attempts x 1 s)\n", floor.seconds);
    std::printf("20-range scan              %.2f s = %.3f x floor; target %.2f x -> %s\n", full.seconds,
                full.seconds / floor.seconds, target, met ? "met" : "missed");
    std::printf("sockets held by the scan   %d\n", full.sockets);
    std::printf("range by range (computed)  %.0f s = %.1f min (20 x 12 s)\n", rangeCount * floor.seconds,
                rangeCount * floor.seconds / 60.0);
    return met ? 0 : 1;
}

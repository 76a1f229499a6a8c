// The IP auto-scan of a loopback /24 (addresses 1 to 254 of one 127.x.y
// range) holding two krv-hubsim agents, the rest silent, with the time-out
// "1": each silent address costs its 12 attempts of one second. Reports the
// scan's time against its floor, one silent address scanned alone, and
// against the one-by-one scan's cost.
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

namespace {

using namespace talvern;

constexpr int attempts = 12;

struct ScanRun {
    double seconds;
    std::vector<std::string> hubs;
};

// Scans the settings file's ranges with a console of its own.
ScanRun scan(const std::string& ipset, int port) {
    testing::ScanRig rig(testing::scan_folder("scanbench", ipset), port);
    Console console(rig.platform());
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
    return {static_cast<double>(clock.nsecsElapsed()) / 1e9, {found.begin(), found.end()}};
}

}  // namespace

int main() {
    // No window is shown: the bench needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::ensure_qt_app();
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> octet(1, 254);
    const std::string prefix = "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + ".";
    // Below the ephemeral range, so that no manager's socket can hold it.
    const int port = std::uniform_int_distribution<int>(20000, 32000)(random);
    std::vector<std::unique_ptr<testing::ChildProcess>> agents;
    for (const int last : {37, 201}) {
        const std::string address = prefix + std::to_string(last);
        agents.push_back(std::make_unique<testing::ChildProcess>(
            testing::bin_dir() / "krv-hubsim",
            std::vector<std::string>{"--snmp", address + ":" + std::to_string(port)}));
        if (!testing::pump_until([&] { return testing::udp_bound(address, port); }, 5000)) {
            std::fprintf(stderr, "scan_bench: krv-hubsim did not start on %s\n", address.c_str());
            return 1;
        }
    }

    const ScanRun floor = scan("[TCP_IP]\r\nIP_0=" + prefix + "2.\r\n", port);
    const ScanRun full = scan("[TCP_IP]\r\nIP_0=" + prefix + "1.254.\r\n", port);
    agents.clear();

    const std::vector<std::string> expected{prefix + "37 :TALVERN Krv824U Device.",
                                            prefix + "201 :TALVERN Krv824U Device."};
    const double one_by_one = 252.0 * attempts * 1.0;
    std::printf("range scanned              %s1 to %s254, agents at .37 and .201\n", prefix.c_str(), prefix.c_str());
    std::printf("hubs listed                %zu, %s\n", full.hubs.size(),
                full.hubs == expected ? "the two, in address order" : "NOT the expected two");
    std::printf("floor: one silent address  %.2f s (12 attempts x 1 s)\n", floor.seconds);
    std::printf("/24 scan                   %.2f s = %.3f x floor; target 15 s -> %s\n", full.seconds,
                full.seconds / floor.seconds, full.seconds <= 15.0 && full.hubs == expected ? "met" : "missed");
    std::printf("one-by-one scan (computed) %.0f s = %.1f min (252 silent x 12 x 1 s); %.0f x faster\n", one_by_one,
                one_by_one / 60.0, one_by_one / full.seconds);
    return full.hubs == expected ? 0 : 1;
}

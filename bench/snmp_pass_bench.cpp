// One SNMP port pass (24 ports, 11 gets each) of the console against
// krv-hubsim's agent on a loopback address, against the floor: the same
// gets made back to back with net-snmp's synchronous API. Passes and floors
// alternate in one run.
//
//   snmp_pass_bench [ROUNDS]      (krv-hubsim is taken from this program's folder)
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/snmp/snmp_cycle.h"
#include "integration/real_time_console.h"
#include "netsnmp/netsnmp_manager.h"
#include "netsnmp/netsnmp_mib_store.h"
#include "snmp/hubsim_agent.h"
#include "support/wired_console.h"

namespace {

using namespace talvern;
using Clock = std::chrono::steady_clock;

// The eleven objects each port is asked for, in the order both the console's pass and the floor
// send them; with portCount ports this gives the gets per pass that the per-get figures divide by.
constexpr const char* portObjects[] = {"poePortPowerEnable",
                                       "poePortPowerClassifications",
                                       "poePortPowerDetectionControl",
                                       "poePortPowerPriority",
                                       "poePortControlMaxPower",
                                       "poePortPower",
                                       "poePortVoltage",
                                       "poePortCurrent",
                                       "poePortDetectionStatus",
                                       "poePortDescription",
                                       "poePortResistance"};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Sorting a copy leaves the caller's samples in round order; for an even count it takes the upper
// middle, so with 20 rounds it returns index 10 of 0..19.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The floor: the pass's gets, in its order, straight through net-snmp.
class DirectGets {
public:
    // Opens an SNMPv1 session with no retries and turns every object name plus port number into
    // numeric sub-identifiers here, so run() times only the exchanges and not the MIB lookups.
    DirectGets(const testing::HubsimAgent& hub, const MibStore& mibs) {
        netsnmp_session settings;
        snmp_sess_init(&settings);
        settings.version = SNMP_VERSION_1;
        const std::string peer = "udp:" + hub.endpoint();
        settings.peername = const_cast<char*>(peer.c_str());
        settings.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
        // Six is the length of "public"; the community is sent by length, not as a terminated
        // string.
        settings.community_len = 6;
        // net-snmp counts this in microseconds, so a get that gets no answer costs 1.2 s in the
        // timing.
        settings.timeout = 1'200'000;
        settings.retries = 0;
        session_ = snmp_sess_open(&settings);
        for (int port = 1; port <= portCount; ++port) {
            for (const char* name : portObjects) {
                const std::string text = mibs.object_identifier(name) + "." + std::to_string(port);
                std::vector<oid> sub_ids;
                std::size_t at = 0;
                // Splits the dotted text into numbers: for "1.3.6" the dots at 1 and 3 give 1 and
                // 3, then find returns npos, substr takes "6" to the end, and at jumps to the size
                // to end the loop.
                while (at < text.size()) {
                    const std::size_t dot = text.find('.', at);
                    sub_ids.push_back(std::stoul(text.substr(at, dot - at)));
                    at = dot == std::string::npos ? text.size() : dot + 1;
                }
                identifiers_.push_back(sub_ids);
            }
        }
    }
    ~DirectGets() { snmp_sess_close(session_); }
    bool ready() const { return session_ != nullptr; }

    // Seconds for all the gets; answered counts the good ones.
    double run(int& answered) {
        answered = 0;
        const auto start = Clock::now();
        for (const std::vector<oid>& name : identifiers_) {
            netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GET);
            snmp_add_null_var(request, name.data(), name.size());
            netsnmp_pdu* response = nullptr;
            // A get counts as answered only when the exchange succeeds and the agent reports no
            // error status; a failed exchange still adds its time to the run.
            if (snmp_sess_synch_response(session_, request, &response) == STAT_SUCCESS && response->errstat == 0)
                ++answered;
            // The response is freed whenever one came back, including one with an error status.
            if (response != nullptr) snmp_free_pdu(response);
        }
        return seconds_since(start);
    }

private:
    // Stays null when snmp_sess_open fails, which is what ready() reports.
    void* session_ = nullptr;
    std::vector<std::vector<oid>> identifiers_;
};

// The console's port pass on the Qt loop and the net-snmp manager; the MIB
// files come from `mib_folder`, the program folder is a temporary one.
struct PassRig {
    // With blocking_waits the manager gets the rig's Qt loop, so each exchange waits on that loop;
    // with nullptr each send blocks without it. The MIB files are loaded, the manager opened and
    // the link state set to SNMP toward the hub, and one system pass runs here so only port passes
    // are timed later.
    PassRig(const testing::HubsimAgent& hub, const std::string& mib_folder, const std::string& tag, bool blocking_waits)
        : rt(testing::program_folder_for(tag, "")),
          snmp(mib_folder, hub.port(), blocking_waits ? &rt.loop : nullptr),
          mibs(mib_folder) {
        for (const char* mib : {"SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"})
            mibs.load_mib(mib_folder + "/" + mib);
        snmp.open();
        LinkState& state = console.state;
        state.connection_type = LinkType::snmp;
        state.link_mode = LinkType::snmp;
        state.agent_address = hub.address();
        state.read_community = "public";
        snmp_system_pass(console);
    }
    // Deletes the temporary program folder; copying is deleted so only one rig ever owns and
    // removes it.
    ~PassRig() { std::filesystem::remove_all(rt.folder); }
    PassRig(const PassRig&) = delete;
    PassRig& operator=(const PassRig&) = delete;

    double pass() {
        const auto start = Clock::now();
        snmp_port_pass(console);
        return seconds_since(start);
    }

    // Declaration order matters: rt, snmp and mibs are built before console, whose Platform refers
    // to them, so moving console above them would hand it unbuilt members.
    testing::RealTimeConsole rt;
    NetSnmpManager snmp;
    NetSnmpMibStore mibs;
    testing::WiredConsole console{
        Platform{rt.loop, rt.serial, snmp, rt.snmp, mibs, rt.host, rt.profile, rt.windows, rt.folder.string()}};
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives atoi 0 and so one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    testing::HubsimAgent hub({}, false, std::filesystem::path(bin) / "krv-hubsim");

    // As the program runs it: each exchange a blocking wait of the Qt loop.
    PassRig program(hub, bin, "snmp-bench-program", true);
    PassRig inline_send(hub, bin, "snmp-bench-inline", false);
    // The floor resolves object names through the program rig's MIB store, so it asks the same
    // identifiers as the passes.
    DirectGets floor(hub, program.mibs);
    if (!floor.ready()) {
        std::fprintf(stderr, "no net-snmp session\n");
        return 1;
    }
    const int gets = portCount * static_cast<int>(std::size(portObjects));
    std::vector<double> passes, inline_passes, floors;
    int answered = 0;
    // One untimed run of each first; then every round runs all three in turn, so a change in
    // machine load touches each series alike.
    floor.run(answered);  // warm up all three
    program.pass();
    inline_send.pass();
    for (int r = 0; r < rounds; ++r) {
        passes.push_back(program.pass());
        inline_passes.push_back(inline_send.pass());
        // answered keeps only the last round's count, which is what gets printed.
        floors.push_back(floor.run(answered));
    }
    // Medians in milliseconds; the per-get figure is ms × 1000 / gets, so 132 ms over 264 gets
    // prints 500 us.
    const double pass_ms = median(passes) * 1000;
    const double inline_ms = median(inline_passes) * 1000;
    const double floor_ms = median(floors) * 1000;
    std::printf("rounds: %d, gets per pass: %d, floor answered: %d\n", rounds, gets, answered);
    std::printf("port pass, each send a blocking wait of the Qt loop (as run): median %.1f ms, %.0f us per get\n",
                pass_ms, pass_ms * 1000 / gets);
    std::printf("port pass, each send blocking without the loop:             median %.1f ms, %.0f us per get\n",
                inline_ms, inline_ms * 1000 / gets);
    std::printf("floor, net-snmp synchronous gets:                           median %.1f ms, %.0f us per get\n",
                floor_ms, floor_ms * 1000 / gets);
    // The 1.30 target is only printed; the exit code is 0 whatever the ratio.
    std::printf("ratio pass / floor: %.2f (target 1.30); without the loop: %.2f\n", pass_ms / floor_ms,
                inline_ms / floor_ms);
    // Failures are read from the program rig's supervision only.
    std::printf("failures counted: %d\n", program.console.state.supervision.snmp_failures());
    return 0;
}

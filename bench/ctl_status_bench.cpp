// `talvern-ctl status` on the serial link, from start to exit, against
// krv-hubsim pacing its replies at 19200 baud. Reports each run's time
// against its floor: the program's own start and end (`--help` builds the
// same platform and exits), the link dialog's fixed 0.5 s wait for the
// identify reply, and the replies that must cross the wire (identify, System
// Read, 24 Port Reads).
//
//   ctl_status_bench [RUNS]   (krv-hubsim and talvern-ctl are taken from this program's folder)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "integration/ctl_program.h"
#include "support/child_process.h"

namespace {

using namespace talvern;

constexpr double targetSeconds = 1.5;
constexpr double probeDelaySeconds = 0.5;
constexpr int replyBytes = 7 + 25 * 27;  // identify, System Read, 24 Port Reads
constexpr double byteSeconds = 10.0 / 19200.0;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    testing::CtlFolder folder;
    const auto link = folder.path() / "hub";
    testing::ChildProcess hub(testing::bin_dir() / "krv-hubsim",
                              {"--serial", link.string(), "--devices", "3:3:6500,6:1:3100"});
    if (!testing::wait_for_path(link)) {
        std::fprintf(stderr, "ctl_status_bench: krv-hubsim did not start\n");
        return 1;
    }
    const std::string ini = folder.settings(link, 161);

    std::vector<double> help;
    std::vector<double> status;
    for (int i = 0; i < runs; ++i) {
        help.push_back(folder.run({"--help"}).seconds);
        const testing::CtlRun run = folder.run({"--ini", ini, "--link", "COM1", "status"});
        if (run.status != 0) {
            std::fprintf(stderr, "ctl_status_bench: status failed: %s\n", run.err.c_str());
            return 1;
        }
        status.push_back(run.seconds);
    }
    const double wire = replyBytes * byteSeconds;
    const double floor = median(help) + probeDelaySeconds + wire;
    const double typical = median(status);
    const double worst = *std::max_element(status.begin(), status.end());
    std::printf("runs                         %d, paced krv-hubsim on a pseudo-terminal\n", runs);
    std::printf("program start and end        %.3f s (median of --help)\n", median(help));
    std::printf("floor                        %.3f s = start/end + %.1f s probe wait + %.3f s of replies (%d bytes)\n",
                floor, probeDelaySeconds, wire, replyBytes);
    std::printf("status, start to exit        median %.3f s = %.2f x floor, worst %.3f s\n", typical, typical / floor,
                worst);
    std::printf("target                       %.1f s -> %s\n", targetSeconds, worst < targetSeconds ? "met" : "missed");
    return 0;
}

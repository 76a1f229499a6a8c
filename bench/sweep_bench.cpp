// Full read sweeps of the console against krv-hubsim pacing its replies at
// 19200 baud over a pseudo-terminal. Reports the sweep time against the
// wire-time floor and the console's turnaround from a reply to the next
// request, measured in process and from the simulator's trace.
//
//   sweep_bench [SWEEPS]      (krv-hubsim is taken from this program's folder)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/serial/frames.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"
#include "integration/real_time_console.h"
#include "sim/program/trace_line.h"
#include "support/child_process.h"
#include "support/wired_console.h"

namespace {

using namespace talvern;
using Clock = std::chrono::steady_clock;

// One byte on the line is 10 bit times (start, 8 data, stop) at 19200 baud, about 521 us.
constexpr double byteSeconds = 10.0 / 19200.0;
constexpr double hubReplyDelay = 0.001;  // krv-hubsim's processing time per reply

// The console's serial port with time stamps on the data-received events and the writes.
class TimedSerialPort : public SerialPort {
public:
    // Forwards every call to the wrapped port; only output, input and set_on_comm add time marks.
    explicit TimedSerialPort(SerialPort& port) : port_(port) {}
    // A time and the frame's first byte, its request or reply code, which the sweep and turnaround
    // searches match on.
    struct Mark {
        Clock::time_point time;
        std::uint8_t code;
    };
    // Sent marks are stamped at the write; received marks carry the time of the data-received
    // event that led to the read, not the time of the read itself.
    std::vector<Mark> received, sent;

    void set_comm_port(int n) override { port_.set_comm_port(n); }
    int comm_port() const override { return port_.comm_port(); }
    std::string device_path(int n) const override { return port_.device_path(n); }
    void set_settings(const std::string& s) override { port_.set_settings(s); }
    bool port_open() const override { return port_.port_open(); }
    OpenResult open() override { return port_.open(); }
    void close() override { port_.close(); }
    void set_input_mode(int m) override { port_.set_input_mode(m); }
    void set_input_len(int n) override { port_.set_input_len(n); }
    void set_rthreshold(int n) override { port_.set_rthreshold(n); }
    void set_sthreshold(int n) override { port_.set_sthreshold(n); }
    bool discard_input() override { return port_.discard_input(); }
    bool discard_output() override { return port_.discard_output(); }
    bool output(const Bytes& bytes) override {
        if (!bytes.empty()) sent.push_back({Clock::now(), bytes[0]});
        return port_.output(bytes);
    }
    Bytes input() override {
        Bytes bytes = port_.input();
        if (!bytes.empty()) received.push_back({event_time_, bytes[0]});
        return bytes;
    }
    int comm_event() const override { return port_.comm_event(); }
    void set_on_comm(std::function<void()> handler) override {
        // Stamps the time before the console's handler runs, so a received mark excludes the
        // console's own handling.
        port_.set_on_comm([this, handler = std::move(handler)] {
            event_time_ = Clock::now();
            handler();
        });
    }

private:
    SerialPort& port_;
    Clock::time_point event_time_;
};

// Rounds p × (n − 1) to an index: 10 values at p = 0.5 give 0.5 × 9 + 0.5 = 5, index 5; an empty
// set gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int sweeps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::filesystem::path bin = QCoreApplication::applicationDirPath().toStdString();
    // The hub's pseudo-terminal link path, named by process id so two runs at once get different
    // paths.
    const auto link = std::filesystem::temp_directory_path() / ("talvern-bench-line-" + std::to_string(::getpid()));
    const auto folder = testing::program_folder_for("bench", link.string());
    const auto trace = folder / "trace.txt";
    auto hub = std::make_unique<testing::ChildProcess>(
        bin / "krv-hubsim", std::vector<std::string>{"--serial", link.string(), "--trace", trace.string()});
    if (!testing::wait_for_path(link)) {
        std::fprintf(stderr, "krv-hubsim did not publish %s\n", link.c_str());
        return 1;
    }

    testing::RealTimeConsole rig(folder);
    TimedSerialPort serial(rig.serial);
    // The console gets the timed wrapper rather than rig.serial, so every write and read it makes
    // is marked.
    testing::WiredConsole console(
        {rig.loop, serial, rig.snmp, rig.snmp, rig.snmp, rig.host, rig.profile, rig.windows, folder.string()});
    console.main.Interval_Update.set_value(vbUnchecked);  // sweeps back to back, not on the 2 s poll
    console.state.link_mode = LinkType::serial;
    console.state.com_port = 1;
    open_link(console);

    // Each sweep starts with a System Read and ends with the 48th reply after it.
    std::vector<double> sweep_seconds;
    // Runs sweeps + 1 times: the first pass only waits for the opening traffic to settle and
    // starts sweep one; each later pass waits up to 10 s for the sweep to finish, measures it, and
    // starts the next unless it was the last.
    for (int s = 0; s <= sweeps; ++s) {
        QElapsedTimer guard;
        guard.start();
        while ((console.state.serial_link.busy() || console.state.serial_link.pending(Request::port_read) ||
                console.state.serial_link.pending(Request::port_debug_read)) &&
               guard.elapsed() < 10'000)
            rig.loop.process_events(50);
        if (s > 0) {
            // The latest System Read sent is the one that began this sweep; the sweep runs from it
            // to the last reply's data-received event.
            const auto first = std::find_if(serial.sent.rbegin(), serial.sent.rend(),
                                            [](const auto& m) { return m.code == codeSystemRead; });
            sweep_seconds.push_back(std::chrono::duration<double>(serial.received.back().time - first->time).count());
        }
        if (s < sweeps) build_system_read(console);
    }

    // In process: from a reply's data-received event to the next request within a sweep.
    std::vector<double> turnaround_us;
    // For each reply, the first write at or after its event; a System Read there begins the next
    // sweep rather than answering the reply, so it is left out.
    for (const auto& reply : serial.received) {
        const auto next =
            std::find_if(serial.sent.begin(), serial.sent.end(), [&](const auto& m) { return m.time >= reply.time; });
        if (next != serial.sent.end() && next->code != codeSystemRead)
            turnaround_us.push_back(std::chrono::duration<double, std::micro>(next->time - reply.time).count());
    }
    // From the simulator's trace: from a reply's last byte leaving the hub
    // (its paced schedule) to the next request arriving there.
    std::vector<double> wire_turnaround_us;
    std::vector<sim::TraceEntry> lines;
    for (sim::TraceEntry& entry : sim::read_trace(trace))
        if (!entry.bytes.empty() && entry.kind != sim::TraceEntry::Kind::note) lines.push_back(std::move(entry));
    auto from_console = [](const sim::TraceEntry& e) { return e.kind == sim::TraceEntry::Kind::received; };
    // Uses only pairs where a hub reply is directly followed by a console request, leaving out
    // requests that start a sweep and replies to Identify.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const sim::TraceEntry& reply = lines[i - 1];
        const sim::TraceEntry& request = lines[i];
        if (from_console(reply) || !from_console(request) || request.bytes[0] == codeSystemRead ||
            reply.bytes[0] == codeIdentify)
            continue;
        // Trace times are in microseconds and the reply's time is taken as its first byte; a
        // 27-byte reply at 1.000000 s ends 26 × 521 us later, near 1.013542 s, so a request at
        // 1.014000 s gives about 458 us.
        const double last_byte =
            static_cast<double>(reply.time) / 1e6 + static_cast<double>(reply.bytes.size() - 1) * byteSeconds;
        wire_turnaround_us.push_back((static_cast<double>(request.time) / 1e6 - last_byte) * 1e6);
    }

    // The hub is stopped before the folder holding its trace is removed.
    hub.reset();
    std::filesystem::remove_all(folder);

    // A sweep: System Read 3 + 27 bytes, 24 x Port Read 4 + 27, 24 x Port Debug Read 4 + 16.
    const double request_bytes = 3 + 24 * 4 + 24 * 4;
    const double reply_bytes = 27 + 24 * 27 + 24 * 16;
    const double floor = (request_bytes + reply_bytes) * byteSeconds;
    // One System Read reply plus 24 Port Read and 24 Port Debug Read replies gives 49 replies at 1
    // ms each.
    const double hub_time = 49 * hubReplyDelay;
    const double median_sweep = percentile(sweep_seconds, 0.5);
    std::printf("sweeps measured            %zu\n", sweep_seconds.size());
    std::printf("sweep time median / max   %.1f ms / %.1f ms\n", median_sweep * 1e3,
                *std::max_element(sweep_seconds.begin(), sweep_seconds.end()) * 1e3);
    std::printf("wire floor (req + reply)   %.1f ms (%.0f bytes)\n", floor * 1e3, request_bytes + reply_bytes);
    std::printf("wire floor (replies only)  %.1f ms\n", reply_bytes * byteSeconds * 1e3);
    std::printf("simulator processing       %.1f ms (49 x %.1f ms)\n", hub_time * 1e3, hubReplyDelay * 1e3);
    // The target comes to 1.05 × 653.1 + 49 ≈ 734.8 ms; it is only printed, and the program
    // returns 0 either way.
    std::printf("target 1.05 x floor + sim  %.1f ms -> %s\n", (1.05 * floor + hub_time) * 1e3,
                median_sweep <= 1.05 * floor + hub_time ? "met" : "missed");
    std::printf("turnaround in process      median %.0f us, p99 %.0f us (%zu replies)\n",
                percentile(turnaround_us, 0.5), percentile(turnaround_us, 0.99), turnaround_us.size());
    std::printf("turnaround at the hub      median %.0f us, p99 %.0f us (%zu replies)\n",
                percentile(wire_turnaround_us, 0.5), percentile(wire_turnaround_us, 0.99), wire_turnaround_us.size());
    return 0;
}

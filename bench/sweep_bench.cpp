// Full read sweeps of the console against krv-hubsim pacing its replies at
// 19200 baud over a pseudo-terminal. Reports the sweep time against the
// wire-time floor and the console's turnaround from a reply to the next
// request, measured in process and from the simulator's trace.
//
//   sweep_bench [SWEEPS]      (krv-hubsim is taken from this program's folder)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/app/console.h"
#include "core/platform/ini_profile.h"
#include "core/platform/operator_host.h"
#include "core/platform/snmp_manager.h"
#include "core/platform/window_probe.h"
#include "core/serial/frames.h"
#include "core/serial/transport.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_serial_port.h"

namespace {

using namespace talvern;
using Clock = std::chrono::steady_clock;

constexpr double byteSeconds = 10.0 / 19200.0;
constexpr double hubReplyDelay = 0.001;  // krv-hubsim's processing time per reply

// The console's serial port with time stamps on the data-received events and the writes.
class TimedSerialPort : public SerialPort {
public:
    explicit TimedSerialPort(SerialPort& port) : port_(port) {}
    struct Mark {
        Clock::time_point time;
        std::uint8_t code;
    };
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
        port_.set_on_comm([this, handler = std::move(handler)] {
            event_time_ = Clock::now();
            handler();
        });
    }

private:
    SerialPort& port_;
    Clock::time_point event_time_;
};

class NoOperator : public OperatorHost {
public:
    MessageAnswer message_box(const std::string& text, const std::string&, MessageButtons) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return MessageAnswer::ok;
    }
    std::string open_file(const OpenFileRequest&) override { return ""; }
    void show_modal(Form&) override {}
};

class NoSnmp : public SnmpManager, public MibStore {
public:
    SnmpSendResult open() override { return {false, "not used"}; }
    void close() override {}
    void set_timeout_ms(int) override {}
    void set_agent(const std::string&) override {}
    std::string agent() const override { return ""; }
    SnmpSendResult send(SnmpRequest&) override { return {false, "not used"}; }
    void set_on_reply(std::function<void()>) override {}
    bool load_mib(const std::string&) override { return false; }
    std::string object_identifier(const std::string&) const override { return ""; }
};

class NoWindows : public WindowProbe {
public:
    bool window_exists(const std::string&) const override { return false; }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

struct TraceLine {
    double time;
    bool from_console;
    std::size_t bytes;
    std::uint8_t code;
};

std::vector<TraceLine> read_trace(const std::filesystem::path& path) {
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double time = 0;
        std::string direction;
        fields >> time >> direction;
        const auto colon = line.find(": ");
        if ((direction != "RX" && direction != "TX") || colon == std::string::npos) continue;
        const std::string hex = line.substr(colon + 2);
        lines.push_back({time, direction == "RX", (hex.size() + 1) / 3,
                         static_cast<std::uint8_t>(std::stoul(hex.substr(0, 2), nullptr, 16))});
    }
    return lines;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int sweeps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::filesystem::path bin = QCoreApplication::applicationDirPath().toStdString();
    const auto folder = std::filesystem::temp_directory_path() / ("talvern-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto link = folder / "hub-line";
    const auto trace = folder / "trace.txt";
    std::ofstream(folder / "IPset.INI") << "[Serial]\r\nCOM1=" << link.string() << "\r\n";

    const pid_t hub = ::fork();
    if (hub == 0) {
        const std::string program = (bin / "krv-hubsim").string();
        ::execl(program.c_str(), program.c_str(), "--serial", link.c_str(), "--trace", trace.c_str(), nullptr);
        ::_exit(127);
    }
    for (int i = 0; i < 500 && !std::filesystem::exists(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    qt::QtEventLoop loop;
    qt::QtSerialPort qt_port(folder.string());
    TimedSerialPort serial(qt_port);
    NoSnmp snmp;
    NoOperator host;
    IniProfile profile;
    NoWindows windows;
    Console console({loop, serial, snmp, snmp, snmp, host, profile, windows, folder.string()});
    console.main.Interval_Update.set_value(vbUnchecked);  // sweeps back to back, not on the 2 s poll
    console.state.link_mode = linkModeSerial;
    console.state.com_port = 1;
    open_link(console);

    // Each sweep starts with a System Read and ends with the 48th reply after it.
    std::vector<double> sweep_seconds;
    for (int s = 0; s <= sweeps; ++s) {
        QElapsedTimer guard;
        guard.start();
        while (
            (console.state.request_busy || console.state.pending_port_read || console.state.pending_port_debug_read) &&
            guard.elapsed() < 10'000)
            loop.process_events(50);
        if (s > 0) {
            const auto first = std::find_if(serial.sent.rbegin(), serial.sent.rend(),
                                            [](const auto& m) { return m.code == codeSystemRead; });
            sweep_seconds.push_back(std::chrono::duration<double>(serial.received.back().time - first->time).count());
        }
        if (s < sweeps) build_system_read(console);
    }

    // In process: from a reply's data-received event to the next request within a sweep.
    std::vector<double> turnaround_us;
    for (const auto& reply : serial.received) {
        const auto next =
            std::find_if(serial.sent.begin(), serial.sent.end(), [&](const auto& m) { return m.time >= reply.time; });
        if (next != serial.sent.end() && next->code != codeSystemRead)
            turnaround_us.push_back(std::chrono::duration<double, std::micro>(next->time - reply.time).count());
    }
    // From the simulator's trace: from a reply's last byte leaving the hub
    // (its paced schedule) to the next request arriving there.
    std::vector<double> wire_turnaround_us;
    const auto lines = read_trace(trace);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const TraceLine& reply = lines[i - 1];
        const TraceLine& request = lines[i];
        if (reply.from_console || !request.from_console || request.code == codeSystemRead || reply.code == codeIdentify)
            continue;
        const double last_byte = reply.time + static_cast<double>(reply.bytes - 1) * byteSeconds;
        wire_turnaround_us.push_back((request.time - last_byte) * 1e6);
    }

    ::kill(hub, SIGTERM);
    ::waitpid(hub, nullptr, 0);
    std::filesystem::remove_all(folder);

    // A sweep: System Read 3 + 27 bytes, 24 x Port Read 4 + 27, 24 x Port Debug Read 4 + 16.
    const double request_bytes = 3 + 24 * 4 + 24 * 4;
    const double reply_bytes = 27 + 24 * 27 + 24 * 16;
    const double floor = (request_bytes + reply_bytes) * byteSeconds;
    const double hub_time = 49 * hubReplyDelay;
    const double median_sweep = percentile(sweep_seconds, 0.5);
    std::printf("sweeps measured            %zu\n", sweep_seconds.size());
    std::printf("sweep time median / max   %.1f ms / %.1f ms\n", median_sweep * 1e3,
                *std::max_element(sweep_seconds.begin(), sweep_seconds.end()) * 1e3);
    std::printf("wire floor (req + reply)   %.1f ms (%.0f bytes)\n", floor * 1e3, request_bytes + reply_bytes);
    std::printf("wire floor (replies only)  %.1f ms\n", reply_bytes * byteSeconds * 1e3);
    std::printf("simulator processing       %.1f ms (49 x %.1f ms)\n", hub_time * 1e3, hubReplyDelay * 1e3);
    std::printf("target 1.05 x floor + sim  %.1f ms -> %s\n", (1.05 * floor + hub_time) * 1e3,
                median_sweep <= 1.05 * floor + hub_time ? "met" : "missed");
    std::printf("turnaround in process      median %.0f us, p99 %.0f us (%zu replies)\n",
                percentile(turnaround_us, 0.5), percentile(turnaround_us, 0.99), turnaround_us.size());
    std::printf("turnaround at the hub      median %.0f us, p99 %.0f us (%zu replies)\n",
                percentile(wire_turnaround_us, 0.5), percentile(wire_turnaround_us, 0.99), wire_turnaround_us.size());
    return 0;
}

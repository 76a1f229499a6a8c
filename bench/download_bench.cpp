// Firmware downloads from the console's core on the real Qt loop and serial
// port to krv-hubsim over a pseudo-terminal, started with "Download " as an
// operator would. Two runs without pacing (32,767 and 100,000 lines) give the
// console's own cost per line; a run paced at 19200 baud is set against the
// wire time of its bytes.
//
//   download_bench [PACED_LINES]      (krv-hubsim is taken from this program's folder)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "core/download/download_commands.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"
#include "integration/real_time_console.h"
#include "sim/program/trace_line.h"
#include "support/child_process.h"
#include "support/srec_text.h"
#include "support/wired_console.h"

namespace {

using namespace talvern;
using Clock = std::chrono::steady_clock;

// Ten bit times per byte (start, eight data and stop bits) at 19200 baud. This is about 521
// microseconds per byte.
constexpr double byteSeconds = 10.0 / 19200.0;

// The operator: every message answered with its default, the file chosen.
class BenchOperator : public OperatorHost {
public:
    // Every file dialog for opening returns this path, and every save dialog returns an empty
    // name.
    explicit BenchOperator(std::string file) : file_(std::move(file)) {}
    MessageAnswer message_box(const std::string& text, const std::string&, MessageButtons buttons) override {
        messages.push_back(text);
        // Questions that default to no are answered no, and every other box is answered ok. Each
        // text is recorded so that download can check the sequence of messages shown.
        return buttons == MessageButtons::yes_no_default_no ? MessageAnswer::no : MessageAnswer::ok;
    }
    std::string open_file(const OpenFileRequest&) override { return file_; }
    std::string save_file(const OpenFileRequest&) override { return ""; }
    // Modal forms are hidden at once, so the bench never blocks waiting on a person.
    void show_modal(Form& form) override { form.hide(); }
    std::vector<std::string> messages;

private:
    std::string file_;
};

// The console's serial port, with the times of S-record writes and of data-received events.
class TimedSerialPort : public SerialPort {
public:
    explicit TimedSerialPort(SerialPort& port) : port_(port) {}
    std::vector<double> turnaround_us;  // from a reply's event to the next record written
    // output sets first_record and last_record, and the wrapped comm handler sets last_event.
    // first_record means something only once records_started is true.
    Clock::time_point first_record, last_record, last_event;
    bool records_started = false;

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
    // Writes whose first byte is 'S' are timed as S-record lines. The first sets first_record, and
    // each later one adds the gap since the last data-received event. The first record therefore
    // adds no turnaround, and other writes pass through untimed.
    bool output(const Bytes& bytes) override {
        const auto now = Clock::now();
        if (!bytes.empty() && bytes[0] == 'S') {
            if (records_started)
                turnaround_us.push_back(std::chrono::duration<double, std::micro>(now - last_event).count());
            else
                first_record = now;
            records_started = true;
            last_record = now;
        }
        return port_.output(bytes);
    }
    Bytes input() override { return port_.input(); }
    int comm_event() const override { return port_.comm_event(); }
    // The console's handler is wrapped so last_event is stamped before the handler runs. The
    // wrapper captures this, so it must not be called after this object is gone.
    void set_on_comm(std::function<void()> handler) override {
        port_.set_on_comm([this, handler = std::move(handler)] {
            last_event = Clock::now();
            handler();
        });
    }

private:
    SerialPort& port_;
};

// Measurements of one download run, filled by download and printed by report.
struct Result {
    std::size_t lines = 0;
    // Total characters across all lines of the file. Together with the replies, this gives the
    // wire floor for both directions.
    double record_bytes = 0;
    double seconds = 0;  // first record written to the end-of-image reply received
    // Time spent inside the download button's click, before control returns to the event loop.
    double check_ms = 0;
    std::vector<double> turnaround_us;
    double hub_seconds = 0;  // the simulator's own time from a record to its reply
    bool complete = false;
};

// Nearest rank by rounding: the index is p*(n-1)+0.5, truncated. For 100 values and p=0.99,
// 98.01+0.5 gives index 98. An empty list gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

Result download(const std::filesystem::path& bin, int records, bool paced) {
    Result result;
    // The pid in the link name keeps benches running at the same time from sharing a
    // pseudo-terminal path.
    const auto link = std::filesystem::temp_directory_path() / ("talvern-dlbench-line-" + std::to_string(::getpid()));
    const auto folder = testing::program_folder_for("dlbench", link.string());
    const auto trace = folder / "trace.txt";
    const auto file = folder / "firmware.s99";
    const testing::Firmware fw = testing::make_firmware(records);
    testing::write_lines(file, fw.lines);
    result.lines = fw.lines.size();
    for (const std::string& line : fw.lines) result.record_bytes += static_cast<double>(line.size());

    // Short erase and restart times keep the simulator's fixed waits small. Only the paced run
    // writes a trace, and the simulator's own processing time is summed from it after the run.
    std::vector<std::string> args{"--serial", link.string(), "--erase-time", "0.05", "--restart-time", "0.2"};
    if (paced) {
        args.insert(args.end(), {"--trace", trace.string()});
    } else {
        args.push_back("--no-pacing");
    }
    // Held by pointer so it can be released at a chosen point: after the console's scope has
    // closed and before the trace is read.
    auto hub = std::make_unique<testing::ChildProcess>(bin / "krv-hubsim", args);
    if (!testing::wait_for_path(link)) {
        std::fprintf(stderr, "krv-hubsim did not publish %s\n", link.c_str());
        std::exit(1);
    }
    {
        testing::RealTimeConsole rig(folder);
        TimedSerialPort serial(rig.serial);
        BenchOperator host(file.string());
        // One rig.snmp object fills the SNMP manager, scanner and MIB store slots. The timed port
        // wraps the rig's real serial port.
        testing::WiredConsole console(
            {rig.loop, serial, rig.snmp, rig.snmp, rig.snmp, host, rig.profile, rig.windows, folder.string()});
        console.main.Interval_Update.set_value(vbUnchecked);
        console.state.link_mode = LinkType::serial;
        console.state.com_port = 1;
        open_link(console);
        // Pumps the loop until the link is idle with no port or debug reads pending, within a
        // bound of 10'000, so the download starts on a quiet line.
        testing::pump_until(
            [&] {
                return !console.state.serial_link.busy() && !console.state.serial_link.pending(Request::port_read) &&
                       !console.state.serial_link.pending(Request::port_debug_read);
            },
            10'000);

        QElapsedTimer check;
        check.start();
        // The click runs the file check before returning, so the elapsed time covers the check but
        // not the sending.
        console.main.sw_download_button.click();
        result.check_ms = static_cast<double>(check.nsecsElapsed()) / 1e6;
        // Stops once the end-of-image or restart stage is reached, or the download is no longer
        // active. seconds then spans from the first record to the last data-received event.
        testing::pump_until(
            [&] {
                const DownloadState s = console.state.download.state();
                return s == DownloadState::EOF_SENT || s == DownloadState::RST_SENT || !console.state.download.active();
            },
            3'600'000);
        result.seconds = std::chrono::duration<double>(serial.last_event - serial.first_record).count();
        result.turnaround_us = std::move(serial.turnaround_us);
        testing::pump_until([&] { return !console.state.download.active(); }, 5'000);
        // The run counts as complete only when exactly two messages were shown and the second is
        // the end-of-image notice.
        result.complete = host.messages.size() == 2 && host.messages[1] == "EOF_SENT: Sending RST msg after 400 msec";
    }
    hub.reset();
    // Pairs each received boot record with the next "boot T*" or "boot TP" sent and sums the gaps,
    // dividing trace times by 1e6. A record followed by another record before any reply is
    // replaced by the later one.
    if (paced) {
        std::int64_t received = -1;
        for (const sim::TraceEntry& entry : sim::read_trace(trace)) {
            if (entry.kind == sim::TraceEntry::Kind::received && entry.what == "boot record") received = entry.time;
            if (entry.kind == sim::TraceEntry::Kind::sent && received >= 0 &&
                (entry.what == "boot T*" || entry.what == "boot TP")) {
                result.hub_seconds += static_cast<double>(entry.time - received) / 1e6;
                received = -1;
            }
        }
    }
    std::filesystem::remove_all(folder);
    return result;
}

void report(const char* name, const Result& r) {
    const double mean_turnaround = r.turnaround_us.empty()
                                       ? 0
                                       : std::accumulate(r.turnaround_us.begin(), r.turnaround_us.end(), 0.0) /
                                             static_cast<double>(r.turnaround_us.size());
    std::printf("%s: %zu lines, %s\n", name, r.lines, r.complete ? "complete" : "NOT COMPLETE");
    std::printf("  file check before sending    %.1f ms (%.2f us per line)\n", r.check_ms,
                r.check_ms * 1e3 / static_cast<double>(r.lines));
    std::printf("  records, first to last reply %.3f s (%.1f us per line)\n", r.seconds,
                r.seconds * 1e6 / static_cast<double>(r.lines));
    std::printf("  console turnaround per line  median %.0f us, p99 %.0f us, mean %.1f us\n",
                percentile(r.turnaround_us, 0.5), percentile(r.turnaround_us, 0.99), mean_turnaround);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Any count below 1, including a non-numeric argument read as 0, becomes 1. With no argument
    // the count is 500.
    const int paced_records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const std::filesystem::path bin = QCoreApplication::applicationDirPath().toStdString();

    // The two unpaced sizes are compared per line. A ratio near 1 means the console's time grows
    // in step with the line count.
    const Result small = download(bin, 32'767 - 2, false);
    const Result large = download(bin, 100'000 - 2, false);
    const Result paced = download(bin, paced_records, true);

    report("unpaced 32,767", small);
    report("unpaced 100,000", large);
    const double per_line_small = small.seconds / static_cast<double>(small.lines);
    const double per_line_large = large.seconds / static_cast<double>(large.lines);
    std::printf("cost per line, 100,000 / 32,767 lines: %.2f (flat: about 1)\n", per_line_large / per_line_small);

    report("paced 19200 baud", paced);
    // Four reply bytes are counted per line. For example, 500 lines give 2000 bytes, which is
    // about 1.042 s at 521 microseconds each.
    const double replies = 4.0 * static_cast<double>(paced.lines);
    const double reply_floor = replies * byteSeconds;
    const double full_floor = (replies + paced.record_bytes) * byteSeconds;
    // The target allows 5% over the reply floor plus the simulator's measured processing. The
    // console's own writes are left out of it.
    const double target = 1.05 * reply_floor + paced.hub_seconds;
    std::printf("  wire floor, replies only     %.3f s (%.0f bytes; the console's writes cross a pty at once)\n",
                reply_floor, replies);
    std::printf("  wire floor, both directions  %.3f s (%.0f bytes)\n", full_floor, replies + paced.record_bytes);
    std::printf("  simulator processing         %.3f s\n", paced.hub_seconds);
    std::printf("  target 1.05 x reply floor + simulator  %.3f s -> %s (%.3f of it)\n", target,
                paced.seconds <= target ? "met" : "missed", paced.seconds / target);
    return 0;
}

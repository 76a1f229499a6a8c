#include "core/ctl/ctl_session.h"

#include <memory>
#include <utility>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/ctl/ctl_host.h"
#include "core/link/link_shortcut.h"
#include "core/platform/event_loop.h"
#include "core/platform/profile.h"
#include "core/platform/serial_port.h"
#include "core/serial/requests.h"
#include "core/serial/scheduler.h"

namespace talvern {

namespace {

constexpr int loopTurnMs = 50;
// Linking takes the identify probe (0.5 s) or the SNMP timer's first
// 3 s, then one sweep; a slow agent needs some seconds more.
constexpr double linkSeconds = 30;
constexpr double settingsSeconds = 30;

// A message box's text on one line: line breaks and runs of blanks become one blank.
std::string one_line(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Why linking on serial port `number` failed: the port did not open (the
// link keeps the device and the reason), or no hub answered on the device,
// which no settings file may have chosen.
std::string serial_link_failure(Console& console, int number, bool ini_option) {
    if (!console.state.serial_open_failure.empty()) return console.state.serial_open_failure;
    const std::string port = "COM" + std::to_string(number);
    std::string text = "no hub answered on " + port + " (" + console.serial.device_path(number);
    const std::string settings = console.settings_file();
    if (!console.platform.profile.read(settings, "Serial", port, "", 255).empty()) return text + ")";
    text += ", the machine's serial device " + std::to_string(number) + ": no [Serial] " + port + " in ";
    // Without --ini, a settings file away from the program folder means there was none there.
    const std::string beside = console.program_file("IPset.INI");
    if (!ini_option && settings != beside) text += beside + " or ";
    return text + settings + ")";
}

}  // namespace

CtlSession::CtlSession(Console& c, CtlHost& h, CtlIo& io, const CtlRequest& r)
    : console(c), host(h), request(r), io_(io) {
    host.on_message = [this](const std::string& text) {
        io_.err << "talvern-ctl: " << io_.convert(one_line(text)) << std::endl;
    };
    host.stop = [this] { return console.ended() || io_.interrupted(); };
    host.give_up = [this] { console.end_program(); };
    host.describe_form("DisConnectDialog", console.disconnect.Text1.text());
}

bool CtlSession::serial() const { return request.com_port.has_value(); }

double CtlSession::elapsed(double since) const { return console.loop.monotonic_seconds() - since; }

void CtlSession::fail(const std::string& text) {
    if (failed_) return;
    failed_ = true;
    if (!text.empty()) io_.err << "talvern-ctl: " << text << std::endl;
}

bool CtlSession::wait_until(const std::function<bool()>& done, double seconds, const std::string& waiting_for) {
    const double start = console.loop.monotonic_seconds();
    while (!done()) {
        if (!host.refusal().empty()) {
            fail("");  // the host has told the question already
            return false;
        }
        if (io_.interrupted()) {
            fail("interrupted");
            return false;
        }
        if (console.ended()) {
            fail("the console ended");
            return false;
        }
        if (elapsed(start) >= seconds) {
            fail("no " + waiting_for + " within " + std::to_string(static_cast<int>(seconds)) + " s");
            return false;
        }
        console.loop.process_events(loopTurnMs);
    }
    if (host.refusal().empty()) return true;
    fail("");
    return false;
}

std::optional<Outcome> CtlSession::run_operation(const std::function<void(OperationReport)>& start, double seconds,
                                                 const std::string& waiting_for,
                                                 std::function<void(int done, int total)> progress) {
    // Shared with the console, which keeps the report when the wait ends first.
    auto told = std::make_shared<std::optional<Outcome>>();
    start(OperationReport{std::move(progress), [told](const Outcome& outcome) { *told = outcome; }});
    wait_until([&told] { return told->has_value(); }, seconds, waiting_for);
    return *told;
}

bool CtlSession::link() {
    const CtlRequest& r = request;
    Console* c = &console;
    host.answer_form("SelectLink", [c, &r] {
        if (r.com_port)
            choose_port_and_link(*c, *r.com_port);
        else
            choose_agent_and_link(*c, r.link);
    });
    const std::uint64_t before = console.history.added();
    load_main_window(console);
    if (console.ended() || !host.refusal().empty()) {
        fail(serial()                 ? serial_link_failure(console, *r.com_port, !r.ini.empty())
             : host.refusal().empty() ? "no link to " + r.link
                                      : "");
        return false;
    }
    return wait_until([this, before] { return console.history.added() > before; }, linkSeconds,
                      "readings from the hub at " + r.link);
}

bool CtlSession::await_readings(double seconds) {
    const std::uint64_t before = console.history.added();
    return wait_until([this, before] { return console.history.added() > before; }, seconds, "readings from the hub");
}

bool CtlSession::await_idle_link() {
    if (!serial()) return true;
    const LinkState& s = console.state;
    return wait_until([&s] { return !s.serial_link.busy() && !s.serial_link.any_pending(); }, settingsSeconds,
                      "pause in the hub's traffic");
}

bool CtlSession::reload_settings() {
    if (!await_idle_link()) return false;
    LinkState& state = console.state;
    state.reload_settings_from_hub();
    if (serial()) {
        ask_system_read(console);
        send_pending_requests(console);
    } else {
        state.snmp.restart_cycle();  // the next pass reads the system objects, the one after the ports
    }
    return await_readings(settingsSeconds);
}

}  // namespace talvern

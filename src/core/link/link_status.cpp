#include "core/link/link_status.h"

#include "core/console/console.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_port.h"

namespace talvern {

namespace {

constexpr const char* separator = " \xC2\xB7 ";  // a middle dot
constexpr double secondsPerDay = 24 * 3600.0;

// Seconds from `since` to `now`, both times of day, across midnight.
double seconds_between(double since, double now) {
    const double elapsed = now - since;
    return elapsed < 0 ? elapsed + secondsPerDay : elapsed;
}

std::string duration_text(double seconds) {
    const long whole = static_cast<long>(seconds);
    if (whole < 120) return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min";
}

// The replies part: how long ago the last good reply came, or how long
// nothing has come; `poll_ms` is the time between two polls.
void describe_replies(const Console& console, int poll_ms, LinkStatus& status) {
    const LinkState& state = console.state;
    const double now = console.loop.time_of_day();
    const bool replied = state.last_good_reply >= 0 &&
                         seconds_between(state.link_opened_at, now) >= seconds_between(state.last_good_reply, now);
    const double quiet = seconds_between(replied ? state.last_good_reply : state.link_opened_at, now);
    status.warning = quiet * 1000 > poll_ms;
    if (status.warning)
        status.text += "no reply for " + duration_text(quiet);
    else if (replied)
        status.text += "last reply " + duration_text(quiet) + " ago";
    else
        status.text += "waiting for the first reply";
}

}  // namespace

LinkStatus link_status(const Console& console) {
    const LinkState& state = console.state;
    const MainForm& form = console.main;
    LinkStatus status;
    if (console.select_link.visible() || state.link_opened_at < 0) {
        status.text = "Not linked";
        return status;
    }
    if (state.link_mode == LinkType::serial) {
        status.text =
            "COM" + std::to_string(state.com_port) + separator + console.serial.device_path(state.com_port) + separator;
        if (!console.serial.port_open()) {
            status.text += "port closed";
            status.warning = true;
        } else {
            describe_replies(console, form.Timer1.interval(), status);
        }
        status.text += separator + std::to_string(state.checksum_error_count) + " checksum errors";
        return status;
    }
    if (!state.snmp_polling_off) {
        status.text = "SNMP " + state.agent_address + separator;
        describe_replies(console, form.SnmpTimer.interval(), status);
        if (state.snmp_failure_count > 0)
            status.text += separator + std::to_string(state.snmp_failure_count) + " failed requests in a row";
        return status;
    }
    status.text = "Not linked";
    return status;
}

}  // namespace talvern

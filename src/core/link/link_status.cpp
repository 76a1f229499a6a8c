/*
 * Builds the texts of the main window's status line from the link state in console.state and the
 * readings in console.history, and changes none of them. link_status names the link in use and
 * then describes its replies, its checksum errors or its failed SNMP requests. power_status adds
 * the unit's total power, and recording_status names a recording that is running. Every age is a
 * difference of monotonic clock readings, and any moment before link_opened_at is treated as
 * belonging to an earlier link.
 */
#include "core/link/link_status.h"

#include "core/console/console.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_port.h"
#include "core/telemetry/number_text.h"

namespace talvern {

namespace {

constexpr const char* separator = " \xC2\xB7 ";       // a middle dot
constexpr const char* recordingDot = "\xE2\x97\x8F";  // a black circle
// Seconds since `moment`, a reading of the loop's monotonic clock.
double seconds_since(const Console& console, double moment) { return console.loop.monotonic_seconds() - moment; }

// Whether `moment` (-1 for never) lies within the link in use.
bool since_link_opened(const Console& console, double moment) {
    // A moment of -1 fails the first test. A moment before the current opening also fails: a reply
    // at 100 s with the link reopened at 150 s gives false.
    return moment >= 0 && moment >= console.state.link_opened_at;
}

// Truncates to whole seconds and shows seconds below two minutes, then whole minutes. For example,
// 119.9 gives "119 s" and 150 gives "2 min", because 150 / 60 is 2 in integer division.
std::string duration_text(double seconds) {
    const long whole = static_cast<long>(seconds);
    if (whole < 120) return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min";
}

bool linked(const Console& console) {
    const LinkState& state = console.state;
    // No link counts while the dialog is up or before any opening. A serial link counts once it is
    // opened; an SNMP link counts only while polling is on.
    if (console.select_link.visible() || state.link_opened_at < 0) return false;
    return state.link_mode == LinkType::serial || !state.snmp_polling_off;
}

// The time between two polls of the link in use.
int poll_ms(const Console& console) {
    // Timer1 paces serial polls and SnmpTimer paces the SNMP cycle. The interval is in
    // milliseconds, which is why callers multiply their seconds by 1000.
    return console.state.link_mode == LinkType::serial ? console.main.Timer1.interval()
                                                       : console.main.SnmpTimer.interval();
}

// The replies part: how long ago the last good reply came, or how long
// nothing has come.
void describe_replies(const Console& console, LinkStatus& status) {
    const LinkState& state = console.state;
    const bool replied = since_link_opened(console, state.last_good_reply);
    // With no good reply on this link, the silence is counted from the opening instead.
    const double quiet = seconds_since(console, replied ? state.last_good_reply : state.link_opened_at);
    // Silence longer than one poll is a warning. With a 500 ms poll, 0.6 s of silence gives "no
    // reply for 0 s".
    status.warning = quiet * 1000 > poll_ms(console);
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
    LinkStatus status;
    // The text is "Not linked" and warning stays false.
    if (!linked(console)) {
        status.text = "Not linked";
        return status;
    }
    if (state.link_mode == LinkType::serial) {
        status.text =
            "COM" + std::to_string(state.com_port) + separator + console.serial.device_path(state.com_port) + separator;
        // A closed port is a warning, and no reply text is added.
        if (!console.serial.port_open()) {
            status.text += "port closed";
            status.warning = true;
        } else {
            describe_replies(console, status);
        }
        // The checksum count is appended whether or not the port is open.
        status.text += separator + std::to_string(state.serial_link.checksum_errors()) + " checksum errors";
        return status;
    }
    status.text = "SNMP " + state.agent_address + separator;
    describe_replies(console, status);
    // The failure count is shown only while it is non-zero.
    if (state.supervision.snmp_failures() > 0)
        status.text += separator + std::to_string(state.supervision.snmp_failures()) + " failed requests in a row";
    return status;
}

std::string power_status(const Console& console) {
    const double read_at = console.history.total_read_at();
    // The result is empty when there is no link, or when the total was never read or was read on
    // an earlier link.
    if (!linked(console) || !since_link_opened(console, read_at)) return "";
    const PowerReading& reading = console.history.current();
    // total_dw is in tenths of a watt, so 612 becomes 61.2.
    std::string text = "Total power " + shortest_text(static_cast<float>(reading.total_dw) / 10.0F) + " W";
    // A limit of 0 means the hub reports no budget.
    if (reading.limit_w != 0) text += " of " + std::to_string(reading.limit_w) + " W";
    const double age = seconds_since(console, read_at);
    // The age is shown only past two polls. With a 1000 ms poll, a total 2.5 s old adds "(read 2 s
    // ago)".
    if (age * 1000 > 2.0 * poll_ms(console)) text += " (read " + duration_text(age) + " ago)";
    return text;
}

std::string recording_status(const Console& console) {
    const std::string& path = console.state.recording_path;
    if (path.empty()) return "";
    // Both "/" and "\" end a directory. A path with neither is shown whole.
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(recordingDot) + " REC " + (slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace talvern

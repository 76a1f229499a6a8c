/*
 * Runs the SNMP polling cycle on SnmpTimer ticks. Each tick runs either a system pass, which reads
 * and shows the hub's status, or a port pass, which reads each reported port and, after each one,
 * serves the queued action. A pass counter switches to port passes once a non-zero firmware byte
 * is known. Each read is followed by a check of link_changes, so a Set Link that runs during a
 * pass stops it and keeps its readings off the window.
 */
#include "core/snmp/snmp_cycle.h"

#include <algorithm>

#include "core/console/console.h"
#include "core/platform/event_loop.h"
#include "core/snmp/snmp_actions.h"
#include "core/snmp/snmp_exchange.h"
#include "core/snmp/snmp_readings.h"
#include "core/snmp/snmp_session_writer.h"
#include "core/state/link_constants.h"
#include "core/telemetry/decoders.h"

namespace talvern {

namespace {

void read_port(Console& console, int p) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    const auto index = static_cast<std::size_t>(p);
    // The legacy label follows the box of the port being read, so it changes port by port during
    // the pass.
    form.Legacy_Label.set_visible(form.DETECT_LEGACY_1[index].checked());
    const unsigned link = state.link_changes;
    const PortStatus status = read_port_status(console, p);
    // Readings of a link that Set Link has closed in between are not shown.
    if (state.link_changes != link) return;
    show_port_status(console, index, status, ClassField::absent);

    std::string text;
    if (read_object(console, "poePortResistance", p + 1, true, text) && state.link_changes == link)
        form.PORT_DISC_R[index].set_caption(text);
}

// The end of a port pass: every port was read and served.
void finish_port_pass(Console& console) { finish_snmp_actions(console); }

}  // namespace

void snmp_system_pass(Console& console) {
    LinkState& state = console.state;
    // A port of -1 marks that no port pass is running.
    SnmpSessionWriter(state.snmp).set_port(-1);
    console.main.SnmpTimer.set_enabled(false);
    const std::optional<SystemStatus> status = read_system_status(console);
    // A failed read leaves the window and the loaded-settings flag as they were.
    if (!status) return;
    show_system_status(console, *status);
    state.port_settings_loaded[0] = 0;
}

void snmp_port_pass(Console& console) {
    LinkState& state = console.state;
    console.main.SnmpTimer.set_enabled(false);
    const unsigned link = state.link_changes;
    SnmpSessionWriter session(state.snmp);
    // The session's port drives the loop, so serve_snmp_action and update_batch_progress act on
    // the port just read.
    for (session.set_port(0); state.snmp.port() < std::min(state.system_port_count, portCount);
         session.set_port(state.snmp.port() + 1)) {
        read_port(console, state.snmp.port());
        if (state.link_changes != link) return;
        serve_snmp_action(console);
        if (state.link_changes != link) return;
        if (state.snmp.batch_active()) update_batch_progress(console, state.snmp.port());
    }
    // Every port is read: the pass's readings are complete.
    if (!console.ended() && state.link_mode == LinkType::snmp) console.history.add(console.loop.wall_time());
    finish_port_pass(console);
}

void on_snmp_timer_tick(Console& console) {
    LinkState& state = console.state;
    if (state.snmp_polling_off) return;
    SnmpSessionWriter session(state.snmp);
    session.set_pass(state.snmp.pass() + 1);
    // The counter runs 0 → 1 for a system pass. After that it becomes 2 (a port pass) when the
    // firmware byte is non-zero, and falls back to 1 (a system pass again) while it is zero.
    if (state.snmp.pass() > 1) session.set_pass(state.snmp.firmware_byte() != 0 ? 2 : 1);
    const unsigned link = state.link_changes;
    if (state.snmp.pass() == 1)
        snmp_system_pass(console);
    else
        snmp_port_pass(console);
    // A Set Link inside the pass has set the timer for the link it chose.
    if (console.ended() || state.link_changes != link) return;
    // The timer is re-armed for the next pass only when the pass kept the same link and the
    // console is still running.
    Timer& timer = console.main.SnmpTimer;
    timer.set_interval(snmpPassIntervalMs);
    timer.set_enabled(true);
}

}  // namespace talvern

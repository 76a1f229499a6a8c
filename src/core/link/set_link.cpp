/*
 * Implements "Set Link". set_link closes the link type in use and then shows the modal link dialog
 * again and again until a link opens, the operator exits, or the console ends. Both close paths
 * stop all four timers and leave link_mode at snmp. Opening an SNMP link reads the endpoint from
 * the settings file, sets up the manager and starts SnmpTimer. Opening a serial link opens the
 * port, releases the scheduler and arms LinkTimer as the link watch.
 */
#include "core/link/set_link.h"

#include <initializer_list>

#include "core/auxiliary/command_lock.h"
#include "core/auxiliary/progress.h"
#include "core/console/console.h"
#include "core/link/link_trace.h"
#include "core/link/select_link.h"
#include "core/link/snmp_endpoint.h"
#include "core/link/supervision.h"
#include "core/platform/operator_host.h"
#include "core/platform/serial_port.h"
#include "core/platform/snmp_manager.h"
#include "core/serial/frames.h"
#include "core/serial/requests.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

void stop_timers(MainForm& form) {
    // With every timer off, no poll or link-watch tick can run during the switch.
    for (Timer* timer : {&form.Timer1, &form.Timer2, &form.LinkTimer, &form.SnmpTimer}) timer->set_enabled(false);
}

// The closing progress display, with the operator commands locked.
void show_closing(Console& console) {
    // Controls stay locked for the whole staged display, which is about 5 s of waits (1 + 2 + 2).
    lock_controls(console);
    show_progress(console, 5);
    wait_seconds(console, 1.0F);
    set_progress(console, 10);
    wait_seconds(console, 2.0F);
    set_progress(console, 18);
    wait_seconds(console, 2.0F);
    set_progress(console, 24);
    hide_progress(console);
    unlock_controls(console);
}

void close_snmp_link(Console& console) {
    LinkState& state = console.state;
    hold_link(console);  // holds the serial scheduler back
    // Any request still issued before the close meets a 10 ms timeout.
    console.platform.snmp.set_timeout_ms(10);
    state.link_mode = LinkType::snmp;
    stop_timers(console.main);
    // The cycle restarts and the pending action is dropped, so the next SNMP link begins at its
    // first step.
    state.snmp.restart_cycle();
    state.snmp.drop_action();
    show_closing(console);
    console.platform.snmp.close();
    trace_link(console, LinkType::snmp, "closed");
}

void close_serial_link(Console& console) {
    console.state.link_mode = LinkType::snmp;
    stop_timers(console.main);
    console.state.link_watch_paused = true;
    // The port is closed only if it is open.
    if (console.serial.port_open()) console.serial.close();
    trace_link(console, LinkType::serial, "closed");
    show_closing(console);
}

void select_chosen_hub(Console& console) {
    // The main window's hub list takes the same index as the dialog's list.
    console.main.SwitchList.set_list_index(console.select_link.LinkList1.list_index());
}

bool open_snmp_link(Console& console) {
    LinkState& state = console.state;
    state.snmp_polling_off = false;
    state.link_mode = LinkType::snmp;
    stop_timers(console.main);
    state.link_watch_paused = true;
    SnmpManager& manager = console.platform.snmp;
    // The endpoint is read afresh on each opening.
    manager.set_endpoint(read_snmp_endpoint(console.platform.profile, state.ipset_path));
    const SnmpSendResult opened = manager.open();
    trace_link(console, LinkType::snmp, opened.ok ? "opened" : "not opened: " + opened.reason);
    // Returning false sends set_link back to the dialog.
    if (!opened.ok) {
        console.message("The SNMP manager for " + state.agent_address + " could not be opened: " + opened.reason);
        return false;
    }
    manager.set_timeout_ms(200);
    manager.set_agent(state.agent_address);
    // SnmpTimer starts at the first-pass interval.
    console.main.SnmpTimer.set_interval(snmpFirstPassMs);
    select_chosen_hub(console);
    console.main.SnmpTimer.set_enabled(true);
    // The failure count, the settings and the cycle are all reset, so the new agent starts clean.
    clear_snmp_failures(state);
    state.reload_settings_from_hub();
    state.snmp.restart_cycle();
    // The opening is stamped last; link_status ignores any reply or total older than this stamp.
    state.link_opened_at = console.loop.monotonic_seconds();
    return true;
}

bool open_serial_link(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    form.LinkTimer.set_enabled(false);
    clear_snmp_failures(state);
    // snmp_polling_off is set for a serial link, and link_status still counts the serial link as
    // linked.
    state.snmp_polling_off = true;
    state.link_mode = LinkType::serial;
    open_link(console);
    trace_link(console, LinkType::serial, console.serial.port_open() ? "opened" : "not opened");
    // A port that did not open returns false, and the dialog is shown again.
    if (!console.serial.port_open()) return false;
    select_chosen_hub(console);
    wait_seconds(console, 2.0F);
    // The serial scheduler is released only after a 2 s wait.
    release_link(console);
    restart_auto_refresh(console);
    form.LinkTimer.set_interval(linkWatchMs);
    // A tick of LinkTimer is taken as loss of the serial link (see on_link_timer_tick).
    form.LinkTimer.set_enabled(true);
    state.link_watch_paused = false;
    return true;
}

}  // namespace

void set_link(Console& console) {
    LinkState& state = console.state;
    ++state.link_changes;
    // The close follows link_type_in_use, the type actually open. connection_type may already have
    // been changed in the dialog.
    if (state.link_type_in_use == LinkType::snmp)
        close_snmp_link(console);
    else
        close_serial_link(console);
    // The closing waits run the event loop, which may end the program.
    if (console.ended()) return;
    // A link that cannot be set up sends the operator back to the dialog.
    for (;;) {
        // Each pass starts with empty lists and a fresh port path.
        console.main.SwitchList.clear();
        console.select_link.LinkList1.clear();
        show_port_path(console);
        console.platform.host.show_modal(console.select_link);
        if (console.ended()) return;
        // The dialog's Exit button sets exit_requested.
        if (state.exit_requested) return console.end_program();
        // The type is recorded before opening, so the next Set Link closes the type that was
        // tried.
        state.link_type_in_use = state.connection_type;
        if (state.connection_type == LinkType::snmp ? open_snmp_link(console) : open_serial_link(console)) return;
    }
}

}  // namespace talvern

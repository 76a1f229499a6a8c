/*
 * Carries out the Port Description tab's operations over either link. Each public operation starts
 * its OperationKind in console.operations, then branches on connection_type. The serial path runs
 * to completion with link supervision paused and finishes the operation itself. The SNMP path
 * queues an action on state.snmp and leaves the operation open, finishing it here only when the
 * edit is cancelled. Progress values go both to the progress window and to the operation's
 * reporter.
 */
#include "core/panels/port_panel.h"

#include <algorithm>
#include <utility>

#include "core/auxiliary/command_lock.h"
#include "core/auxiliary/progress.h"
#include "core/console/console.h"
#include "core/panels/description_edit.h"
#include "core/serial/requests.h"
#include "core/serial/scheduler.h"

namespace talvern {

namespace {

// The link is released and its watch paused before the modal dialog, so the time the operator
// spends typing is not taken as a silent hub.
Outcome edit_port_serial(Console& console, std::size_t p, const std::optional<std::string>& given) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    release_link(console);
    pause_link_watch(console);
    const std::optional<std::string> text =
        key_in_edit_text(console, "Please Enter Port Description.", form.Port_Description[p].text(), given);
    // Both early returns resume the watch first, since the write path resumes it only at its end;
    // an unchanged text counts as done without writing anything to the unit.
    if (!text || form.Port_Description[p].text() == *text) {
        resume_link_watch(console);
        return text ? Outcome::done() : edit_cancelled();
    }
    form.Port_Description[p].set_text(*text);
    // Lets any outstanding request finish before the System Read is queued and sent.
    wait_while_busy(console);
    ask_system_read(console);
    state.settings_reload_pending = false;
    send_pending_requests(console);
    // Normally left pending behind the System Read; its reply then starts
    // the write sweep over all ports.
    write_all_ports(console);
    mark_single_shot(console);
    wait_seconds(console, 2.0F);
    resume_link_watch(console);
    return Outcome::done();
}

// Queues the write for the port pass, which tells its outcome.
void edit_port_snmp(Console& console, int port, const std::optional<std::string>& given) {
    LinkState& state = console.state;
    TextBox& description = console.main.Port_Description[static_cast<std::size_t>(port)];
    const std::optional<std::string> text =
        port_dialog_edit_text(console, PortDialog::portPrompt, description.text(), port, given);
    // A dialog closed unsaved finishes the operation here as cancelled; otherwise this function
    // leaves the operation open.
    if (!text) return console.operations.finish(OperationKind::port_description, edit_cancelled());
    description.set_text(*text);
    state.snmp.queue_description(port);
}

// The progress window's value, told to whoever started the port control too.
void port_control_progress(Console& console, int value) {
    set_progress(console, value);
    console.operations.progress(OperationKind::port_control, value, ProcessForm::progressMax);
}

// Writes the port settings, then the system settings, with one- and two-second pauses, reporting
// 10, 20 and 24 out of ProcessForm::progressMax; the controls stay locked until the end.
void send_port_control_serial(Console& console) {
    lock_controls(console);
    show_progress(console, 10);
    console.operations.progress(OperationKind::port_control, 10, ProcessForm::progressMax);
    wait_seconds(console, 1.0F);
    write_all_ports(console);
    port_control_progress(console, 20);
    wait_seconds(console, 1.0F);
    write_system_settings(console);
    port_control_progress(console, 24);
    wait_seconds(console, 2.0F);
    mark_single_shot(console);
    hide_progress(console);
    unlock_controls(console);
}

void send_port_control_snmp(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    // The unit's port count may read 32 or more; the window has 24 ports.
    const auto n = static_cast<std::size_t>(std::clamp(state.system_port_count, 0, portCount));
    SnmpAction action = SnmpAction::port_enables;
    bool all_on = true;
    bool all_off = true;
    for (std::size_t p = 0; p < n; ++p) {
        all_on = all_on && form.PORT_SYS_MGMNT_2[p].checked();
        all_off = all_off && !form.PORT_SYS_MGMNT_2[p].checked();
    }
    // Example: 3 of 24 boxes checked leaves both flags false and sends per-port enables. With n =
    // 0 both flags are true and disable_all, set last, wins.
    if (all_on) action = SnmpAction::enable_all;
    if (all_off) action = SnmpAction::disable_all;
    state.snmp.queue(action);
    // Nothing here hides the progress window or unlocks the controls.
    lock_controls(console);
    show_progress(console, 0);
}

}  // namespace

void on_all_ports_click(Console& console) {
    MainForm& form = console.main;
    for (std::size_t p = 0; p < portCount; ++p) form.PORT_SYS_MGMNT_2[p].set_value(form.sel_24_ports_enable.value());
}

void on_detect_legacy_click(Console& console) {
    MainForm& form = console.main;
    for (std::size_t p = 0; p < portCount; ++p) form.DETECT_LEGACY_1[p].set_value(form.Detect_Legacy.value());
    // The label follows the last port's box, which the loop has just set from Detect_Legacy.
    form.Legacy_Label.set_visible(form.DETECT_LEGACY_1[portCount - 1].checked());
}

// The operation starts before the index is checked, so a bad index is also reported through
// finish. The message counts from 1: port -1 reads "there is no port 0".
void edit_port_description(Console& console, int port, OperationReport report, const std::optional<std::string>& text) {
    Operations& operations = console.operations;
    operations.start(OperationKind::port_description, std::move(report));
    if (port < 0 || port >= portCount)
        return operations.finish(OperationKind::port_description,
                                 Outcome::refused("there is no port " + std::to_string(port + 1)));
    // Over SNMP the operation stays open here.
    if (console.state.connection_type == LinkType::snmp) return edit_port_snmp(console, port, text);
    operations.finish(OperationKind::port_description, edit_port_serial(console, static_cast<std::size_t>(port), text));
}

// Over SNMP the port pass carries the switches out and tells the outcome.
void send_port_control(Console& console, OperationReport report) {
    console.operations.start(OperationKind::port_control, std::move(report));
    if (console.state.connection_type == LinkType::snmp) return send_port_control_snmp(console);
    send_port_control_serial(console);
    console.operations.finish(OperationKind::port_control, Outcome::done());
}

}  // namespace talvern

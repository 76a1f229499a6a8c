#include "core/panels/port_panel.h"

#include <algorithm>

#include "core/auxiliary/command_lock.h"
#include "core/auxiliary/progress.h"
#include "core/console/console.h"
#include "core/panels/description_edit.h"
#include "core/serial/frames.h"
#include "core/serial/scheduler.h"

namespace talvern {

namespace {

void edit_port_serial(Console& console, std::size_t p) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    state.request_busy = false;
    pause_link_watch(console);
    edit_with_key_in_dialog(console, "Please Enter Port Description.", form.Port_Description[p].text());
    const std::string& text = console.key_in_dialog.Text1.text();
    if (form.Port_Description[p].text() == text || state.dialog_cancelled) {
        resume_link_watch(console);
        return;
    }
    form.Port_Description[p].set_text(text);
    wait_while_busy(console);
    state.pending_system_read = true;
    state.settings_reload_pending = false;
    send_pending_requests(console);
    // Normally left pending behind the System Read; its reply then starts
    // the write sweep over all ports.
    state.port_write_index = 0;
    build_port_write(console);
    state.single_shot_command = true;
    wait_seconds(console, 2.0F);
    resume_link_watch(console);
}

void edit_port_snmp(Console& console, int port) {
    LinkState& state = console.state;
    edit_with_port_dialog(console, PortDialog::portPrompt,
                          console.main.Port_Description[static_cast<std::size_t>(port)].text(), port);
    if (state.dialog_cancelled) return;
    state.snmp_action_code = 5;
    state.description_port = port;
    state.snmp_action_pending = true;
}

void send_port_control_serial(Console& console) {
    LinkState& state = console.state;
    lock_controls(console);
    show_progress(console, 10);
    wait_seconds(console, 1.0F);
    state.port_write_index = 0;
    build_port_write(console);
    set_progress(console, 20);
    wait_seconds(console, 1.0F);
    build_system_write(console);
    set_progress(console, 24);
    wait_seconds(console, 2.0F);
    state.single_shot_command = true;
    hide_progress(console);
    unlock_controls(console);
}

void send_port_control_snmp(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    // The unit's port count may read 32 or more; the window has 24 ports.
    const auto n = static_cast<std::size_t>(std::clamp(state.system_port_count, 0, portCount));
    state.snmp_action_pending = true;
    state.snmp_action_code = 51;
    bool all_on = true;
    bool all_off = true;
    for (std::size_t p = 0; p < n; ++p) {
        all_on = all_on && form.PORT_SYS_MGMNT_2[p].checked();
        all_off = all_off && !form.PORT_SYS_MGMNT_2[p].checked();
    }
    if (all_on) state.snmp_action_code = 52;
    if (all_off) state.snmp_action_code = 53;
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
    form.Legacy_Label.set_visible(form.DETECT_LEGACY_1[portCount - 1].checked());
}

void on_port_edit_click(Console& console, int port) {
    if (port < 0 || port >= portCount) return;
    if (console.state.connection_type == LinkType::snmp)
        edit_port_snmp(console, port);
    else
        edit_port_serial(console, static_cast<std::size_t>(port));
}

void on_send_port_control_click(Console& console) {
    if (console.state.connection_type == LinkType::snmp)
        send_port_control_snmp(console);
    else
        send_port_control_serial(console);
}

}  // namespace talvern

/*
 * Runs the main window's startup: it writes defaults into the form and state, and ends the program
 * if the companion window is open. Otherwise it sets the start values, fills the link dialog,
 * reads the settings file, scan ranges and communities, then shows the main window and the link
 * dialog modally. Only after that dialog returns are its results read: the connection type picks
 * the serial or the SNMP link, and an exit request or an ended console stops startup there. Exit
 * and unload both just end the program.
 */
#include "core/app/startup.h"

#include "core/console/console.h"
#include "core/link/ip_address_dialog.h"
#include "core/link/link_trace.h"
#include "core/link/scan_ranges.h"
#include "core/link/select_link.h"
#include "core/link/snmp_endpoint.h"
#include "core/link/supervision.h"
#include "core/platform/event_loop.h"
#include "core/platform/operator_host.h"
#include "core/platform/profile.h"
#include "core/platform/serial_port.h"
#include "core/platform/snmp_manager.h"
#include "core/platform/window_probe.h"
#include "core/serial/requests.h"
#include "core/serial/scheduler.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

// Each port gets the same management list choice and power limit text, and the port-count list its
// first entry; the link is then started afresh and the settings are asked to be reloaded from the
// hub.
void set_defaults(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    state.system_port_count = portCount;
    for (std::size_t p = 0; p < portCount; ++p) {
        form.PORT_SYS_MGMNT_3[p].set_list_index(2);
        form.PORT_PWR_LMT[p].set_text("15400");
    }
    form.SYS_PORT_CNT.set_list_index(0);

    start_link_afresh(console);
    state.reload_settings_from_hub();
}

// Before the dialog runs, the connection is serial on COM port 1. The SNMP cycle restarts with no
// batch or pending action, and its failures are cleared.
void set_start_values(LinkState& state) {
    clear_snmp_failures(state);
    state.link_watch_paused = false;
    state.snmp.end_batch();
    state.ignore_next_hub_click = true;
    state.connection_type = LinkType::serial;
    state.com_port = 1;
    state.com_scan_found = false;
    state.exit_requested = false;
    state.snmp.restart_cycle();
    state.snmp.drop_action();
}

void prepare_link_dialog(Console& console) {
    SelectLinkForm& dialog = console.select_link;
    dialog.SelectCombo1.add_item("USB/soft RS-232");
    dialog.SelectCombo1.add_item("SNMP/LAN & WAN");
    // Sixteen entries, COM1 to COM16 in order.
    for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
    dialog.Command3.set_visible(false);
    dialog.PortCombo1.set_visible(true);
    dialog.Label2.set_visible(true);
    dialog.ProgressBar1.set_visible(false);
}

// Selects in SwitchList the hub chosen in the link dialog.
void select_chosen_hub(Console& console) {
    console.main.SwitchList.set_list_index(console.select_link.LinkList1.list_index());
}

void start_serial_link(Console& console) {
    LinkState& state = console.state;
    state.link_mode = LinkType::serial;
    // open_link has already run the scheduler; a second run would discard
    // the System Read it has just written.
    open_link(console);
    trace_link(console, LinkType::serial, console.serial.port_open() ? "opened" : "not opened");
    // With no hub selected in SwitchList, the dialog's list is set to its first entry instead of
    // copying the index.
    if (console.main.SwitchList.list_index() < 0)
        console.select_link.LinkList1.set_list_index(0);
    else
        select_chosen_hub(console);
    console.main.LinkTimer.set_enabled(true);
    state.link_type_in_use = LinkType::serial;
}

void start_snmp_link(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    state.link_mode = LinkType::snmp;
    // Every timer stops while the MIBs load and the manager opens; only SnmpTimer is enabled
    // again, at the end, with the first-pass interval.
    for (Timer* timer : {&form.Timer1, &form.Timer2, &form.LinkTimer, &form.SnmpTimer}) timer->set_enabled(false);
    for (const char* mib : {"SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"}) {
        const std::string path = console.mib_file(mib);
        // A MIB that fails to load is reported, and startup goes on.
        if (!console.platform.mibs.load_mib(path)) console.message("The MIB file " + path + " could not be loaded.");
    }
    SnmpManager& manager = console.platform.snmp;
    manager.set_endpoint(read_snmp_endpoint(console.platform.profile, state.ipset_path));
    const SnmpSendResult opened = manager.open();
    trace_link(console, LinkType::snmp, opened.ok ? "opened" : "not opened: " + opened.reason);
    // A failed open is reported, but setup continues and the timer still starts.
    if (!opened.ok)
        console.message("The SNMP manager for " + state.agent_address + " could not be opened: " + opened.reason);
    manager.set_timeout_ms(200);
    manager.set_agent(state.agent_address);
    form.SnmpTimer.set_interval(snmpFirstPassMs);
    select_chosen_hub(console);
    form.SnmpTimer.set_enabled(true);
    state.link_type_in_use = LinkType::snmp;
    state.link_opened_at = console.loop.monotonic_seconds();
}

}  // namespace

void load_main_window(Console& console) {
    LinkState& state = console.state;
    set_defaults(console);
    // Checked after the defaults are set and before anything else, so no link is opened while the
    // companion window is present.
    if (console.platform.windows.window_exists(companionWindowTitle)) {
        console.message("Please Close Hubkeeper before execute this software !!");
        console.end_program();
        return;
    }
    set_start_values(state);
    prepare_link_dialog(console);
    console.main.SwitchList.set_visible(false);
    console.main.SwitchList.clear();
    state.ipset_path = console.settings_file();
    read_scan_ranges(console);
    read_communities(console);

    console.main.show();
    show_port_path(console);
    console.platform.host.show_modal(console.select_link);
    // The dialog can end the console, for example through exit.
    if (console.ended()) return;

    if (state.connection_type == LinkType::serial) {
        state.snmp_polling_off = true;
        // The polling flag is set before the exit check, so it matches the chosen type even when
        // the program ends here.
        if (state.exit_requested) return console.end_program();
        start_serial_link(console);
    } else {
        state.snmp_polling_off = false;
        if (state.exit_requested) return console.end_program();
        start_snmp_link(console);
    }
}

void exit_program(Console& console) { console.end_program(); }

void unload_main_window(Console& console) { console.end_program(); }

}  // namespace talvern

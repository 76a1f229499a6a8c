/*
 * Moves the console to the hub chosen in the main window's hub list. For a serial hub it pauses
 * the link watch and both timers, then reopens the COM port the entry names and sends the pending
 * requests. For an SNMP agent it records the entry's address and queues an agent switch for the
 * SNMP cycle. A click flagged to be ignored instead reselects the entry of the hub already linked.
 */
#include "core/link/hub_switch.h"

#include <algorithm>

#include "core/console/console.h"
#include "core/link/hub_entries.h"
#include "core/link/link_trace.h"
#include "core/platform/serial_port.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"

namespace talvern {

namespace {

// The selected entry of SwitchList, entry 0 when none is; "" when the list is empty.
std::string chosen_entry(Console& console) {
    ListBox& hubs = console.main.SwitchList;
    // With nothing selected, entry 0 is selected; if even that fails the list counts as empty.
    // LinkList1 is kept at the same index.
    if (hubs.list_index() < 0 && !hubs.set_list_index(0)) return "";
    console.select_link.LinkList1.set_list_index(hubs.list_index());
    return hubs.items()[static_cast<std::size_t>(hubs.list_index())];
}

void resume_watch(Console& console) {
    console.main.LinkTimer.set_enabled(true);
    console.state.link_watch_paused = false;
}

void switch_serial_hub(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    SerialPort& serial = console.serial;
    form.LinkTimer.set_enabled(false);
    state.link_watch_paused = true;
    if (serial.port_open()) {
        serial.close();
        trace_link(console, LinkType::serial, "closed");
    }
    form.Timer1.set_enabled(false);
    form.Timer2.set_enabled(false);
    const auto port = entry_com_port(chosen_entry(console));
    // An entry without a port leaves the port closed and only restarts the watch; Timer1 and
    // Timer2 stay off.
    if (!port) return resume_watch(console);
    state.com_port = *port;
    // A short opening first, as the hub expects after a change of port.
    serial.set_comm_port(state.com_port);
    if (const OpenResult opened = serial.open(); !opened.ok()) {
        console.message(serial_open_failed(console, state.com_port, opened.reason));
        return resume_watch(console);
    }
    // The port is held open for half a second and closed before open_link opens the link proper.
    wait_seconds(console, 0.5F);
    serial.close();
    state.link_mode = LinkType::serial;
    open_link(console);
    trace_link(console, LinkType::serial, serial.port_open() ? "opened" : "not opened");
    if (serial.port_open()) send_pending_requests(console);
    resume_watch(console);
}

void switch_agent(Console& console) {
    LinkState& state = console.state;
    // An entry with no blank in its first 18 characters keeps the earlier pending address, yet the
    // switch is queued all the same.
    if (const auto address = entry_agent_address(chosen_entry(console))) state.pending_agent_address = *address;
    state.snmp.queue(SnmpAction::agent_switch);
    state.snmp.restart_cycle();
}

// Selects in SwitchList the entry that names the hub linked now, nothing
// when none does.
void select_linked_hub(Console& console) {
    const LinkState& state = console.state;
    ListBox& hubs = console.main.SwitchList;
    const auto names_linked_hub = [&state](const std::string& entry) {
        // A serial link is matched by the port read from each entry, any other by the agent
        // address.
        if (state.link_type_in_use == LinkType::serial) return entry_com_port(entry) == state.com_port;
        return entry_agent_address(entry) == state.agent_address;
    };
    const auto& entries = hubs.items();
    const auto linked = std::find_if(entries.begin(), entries.end(), names_linked_hub);
    hubs.set_list_index(linked == entries.end() ? -1 : static_cast<int>(linked - entries.begin()));
}

}  // namespace

void on_hub_switch(Console& console) {
    if (console.state.ignore_next_hub_click) {
        // The dropped click moves no hub, so the list goes on showing the linked one.
        console.state.ignore_next_hub_click = false;
        select_linked_hub(console);
        return;
    }
    if (console.state.connection_type == LinkType::serial)
        switch_serial_hub(console);
    else
        switch_agent(console);
}

}  // namespace talvern

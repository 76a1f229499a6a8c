#include "core/link/linking.h"

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/console/frame_trace.h"
#include "core/link/hub_entries.h"
#include "core/link/identify.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_port.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

constexpr const char* noHubMessage = "No TALVERN PoE Device!!";
constexpr int identifyReplyMax = 17;

// Every failure of the handler ends the same way: the dialog stays open.
void no_hub(Console& console) {
    console.select_link.LinkList1.clear();
    console.message(noHubMessage);
}

// A port that would not open: the message stays the probe's own; why, and
// which device it was, go to the log and beside the port.
void port_not_opened(Console& console, int number, const std::string& reason) {
    log_message(console, serial_open_failed(console, number, reason));
    console.select_link.PortPath.set_caption(console.serial.device_path(number) + ": " + reason);
    no_hub(console);
}

void set_download_buttons(Console& console, bool enabled) {
    console.main.sw_download_button.set_enabled(enabled);
    console.main.button_bsl_entr_cmd.set_enabled(enabled);
}

// Takes the hub an auto-scan listed; nothing is sent.
void take_scanned_hub(Console& console) {
    ListBox& hubs = console.select_link.LinkList1;
    if (hubs.list_index() < 0 && !hubs.set_list_index(0)) return no_hub(console);
    const auto port = entry_com_port(hubs.items()[static_cast<std::size_t>(hubs.list_index())]);
    if (!port) return no_hub(console);
    console.state.com_port = *port;
    console.select_link.hide();
}

// Sends Identify to the port chosen by hand and lists the hub when one answers.
void probe_chosen_port(Console& console) {
    SelectLinkForm& dialog = console.select_link;
    SerialPort& port = console.serial;
    const int number = dialog.PortCombo1.list_index() >= 0 ? dialog.PortCombo1.list_index() + 1 : 1;
    // The receive dispatch leaves the probe's reply to us while link_mode is 99.
    console.state.link_mode = LinkType::snmp;
    if (port.port_open()) port.close();
    port.set_settings(hubLineSettings);
    port.set_comm_port(number);
    const OpenResult opened = port.open();
    if (!opened.ok()) return port_not_opened(console, number, opened.reason);
    console.state.serial_open_failure.clear();
    console.loop.process_events(0);
    port.set_input_len(identifyReplyMax);
    port.set_input_mode(1);
    // Replies to the link closed a moment ago may still be on the line; only
    // the answer to this probe counts.
    port.discard_input();
    const Bytes probe = identify_frame();
    trace_tx(console, probe);
    port.output(probe);
    wait_seconds(console, 0.5F);  // the dialog's Delay
    const Bytes reply = port.input();
    if (!reply.empty()) trace_rx(console, reply);
    if (!is_hub_reply(reply)) {
        port.close();
        return no_hub(console);
    }
    console.state.com_port = number;
    port.close();
    dialog.LinkList1.clear();
    dialog.LinkList1.add_item(serial_link_entry(number));
    dialog.LinkList1.set_list_index(0);
    ListBox& switch_list = console.main.SwitchList;
    switch_list.clear();
    switch_list.add_item(serial_switch_entry(number));
    switch_list.set_list_index(dialog.LinkList1.list_index());
    switch_list.set_visible(true);
    dialog.hide();
}

void link_serial(Console& console) {
    set_download_buttons(console, true);
    if (console.state.com_scan_found)
        take_scanned_hub(console);
    else
        probe_chosen_port(console);
}

void link_snmp(Console& console) {
    set_download_buttons(console, false);
    ListBox& hubs = console.select_link.LinkList1;
    if (hubs.list_count() == 0) return console.message(noHubMessage);
    if (hubs.list_index() < 0) hubs.set_list_index(0);
    if (const auto address = entry_agent_address(hubs.items()[static_cast<std::size_t>(hubs.list_index())]))
        console.state.agent_address = *address;
    console.select_link.hide();
}

}  // namespace

void on_linking_click(Console& console) {
    if (console.state.connection_type == LinkType::serial)
        link_serial(console);
    else
        link_snmp(console);
}

}  // namespace talvern

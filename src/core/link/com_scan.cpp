#include "core/link/com_scan.h"

#include "core/console/console.h"
#include "core/console/frame_trace.h"
#include "core/link/hub_entries.h"
#include "core/link/identify.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_port.h"
#include "core/serial/scheduler.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

constexpr int lastComPort = 16;

// Writes a probe straight to the port (the window's log does not show it)
// and reads what came back within half a second.
Bytes probe(Console& console, const Bytes& frame) {
    trace_tx(console, frame);
    console.serial.output(frame);
    wait_seconds(console, 0.5F);  // the dialog's Delay
    Bytes reply = console.serial.input();
    if (!reply.empty()) trace_rx(console, reply);
    return reply;
}

void list_hub(Console& console, int port) {
    console.serial.close();
    console.select_link.LinkList1.add_item(serial_link_entry(port));
    console.main.SwitchList.add_item(scanned_serial_switch_entry(port));
    console.main.SwitchList.set_visible(true);
    console.select_link.LinkList1.set_list_index(0);
    console.state.com_scan_found = true;
    console.loop.process_events(0);
}

void scan_port(Console& console, int port) {
    LinkState& state = console.state;
    SerialPort& serial = console.serial;
    state.com_port = port;
    console.select_link.ProgressBar1.set_value(port);
    if (serial.port_open()) serial.close();
    serial.set_settings(hubLineSettings);
    serial.set_comm_port(port);
    const OpenResult opened = serial.open();
    if (!opened.ok() && opened.error != portAlreadyOpen) {
        wait_seconds(console, 0.5F);
        return;
    }
    state.link_mode = LinkType::snmp;                           // the receive dispatch leaves the replies to us
    if (probe(console, pre_probe_frame()).size() >= 2) return;  // some other device
    const Bytes reply = probe(console, identify_frame());
    if (reply.size() < 2) return;
    if (!is_hub_reply(reply)) {
        state.link_mode = LinkType::serial;
        return;
    }
    list_hub(console, port);
}

}  // namespace

void scan_com_ports(Console& console) {
    LinkState& state = console.state;
    state.snmp_polling_off = true;
    console.select_link.ProgressBar1.set_range(0, lastComPort);
    console.select_link.ProgressBar1.set_value(0);
    state.com_scan_found = false;
    state.link_mode = LinkType::serial;
    for (int port = 1; port <= lastComPort && !console.ended(); ++port) scan_port(console, port);
    // The last port probed without a hub would stay open: nothing else needs it.
    if (console.serial.port_open()) console.serial.close();
    if (!state.com_scan_found && !console.ended()) {
        console.message("No Set RS232 COM Port !!");
        console.loop.process_events(0);
    }
}

}  // namespace talvern

/*
 * Detects loss of link and the operator's answer to it. A serial link is lost when LinkTimer
 * ticks. An SNMP link is lost when more than snmpFailuresTolerated exchanges fail in a row; that
 * count lives in LinkState::supervision and changes only through LinkSupervisionWriter. Both
 * losses show the modal disconnect dialog. Continue either reopens the serial port or clears the
 * SNMP count, and Exit ends the program. After an SNMP loss, snmp_exchange_done waits for the
 * count to be cleared and then runs set_link.
 */
#include "core/link/supervision.h"

#include <initializer_list>

#include "core/auxiliary/countdown.h"
#include "core/console/console.h"
#include "core/link/hub_switch.h"
#include "core/link/link_supervision_writer.h"
#include "core/link/link_trace.h"
#include "core/link/set_link.h"
#include "core/platform/event_loop.h"
#include "core/platform/operator_host.h"
#include "core/platform/serial_port.h"
#include "core/serial/requests.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"

namespace talvern {

namespace {

// Counts 1 to 4 are tolerated, and the fifth failure (5 > 4) is loss.
constexpr int snmpFailuresTolerated = 4;
constexpr Colour lampGrey = 0xE0E0E0;

// The lamps of a lost hub are grey, whichever the link: they show no state.
void grey_lamps(MainForm& form) {
    for (std::size_t p = 0; p < portCount; ++p) form.Shape1[p].set_colour(lampGrey);
}

// The main window's controls that a lost serial link takes away.
void set_disconnect_set(Console& console, bool given) {
    MainForm& form = console.main;
    for (Control* control : std::initializer_list<Control*>{
             &form.sw_download_button, &form.button_bsl_entr_cmd, &form.Reset_GUI, &form.SYS_PORT_CNT,
             &form.System_Name, &form.Command2, &form.Flash_Button, &form.Restore_Default_Button, &form.TX_SYS_CTRL,
             &form.Update_All, &form.TX_PRT_CTRL, &form.SSTab2})
        control->set_enabled(given);
    // Each port's Command1 button follows the same state.
    for (std::size_t p = 0; p < portCount; ++p) form.Command1[p].set_enabled(given);
    grey_lamps(form);
    form.sel_24_ports_enable.set_visible(given);
    form.Detect_Legacy.set_visible(given);
}

}  // namespace

void on_link_timer_tick(Console& console) {
    MainForm& form = console.main;
    // All three timers stop, so no poll and no second tick runs while the modal dialog is up.
    for (Timer* timer : {&form.LinkTimer, &form.Timer1, &form.Timer2}) timer->set_enabled(false);
    trace_link(console, LinkType::serial, "lost: the hub has been silent");
    set_disconnect_set(console, false);
    console.platform.host.show_modal(console.disconnect);
    // The dialog may end the program, and then nothing is rearmed.
    if (console.ended()) return;
    form.Timer1.set_enabled(true);
    form.Timer2.set_enabled(true);
    // The link watch is rearmed 3 s after polling resumes.
    wait_seconds(console, 3.0F);
    if (console.ended()) return;
    form.LinkTimer.set_enabled(true);
}

void on_disconnect_continue(Console& console) {
    console.disconnect.hide();
    if (console.state.connection_type == LinkType::snmp) {
        show_countdown(console, "Please Wait 5 sec.", 5, CountdownShow::modal);
        // Clearing the count ends the waiting loop in snmp_exchange_done, which then runs
        // set_link.
        clear_snmp_failures(console.state);
        trace_link(console, LinkType::snmp, "polled again after its loss");
        return;
    }
    console.loop.process_events(0);
    console.loop.process_events(0);
    show_countdown(console, "Please Wait 5 sec.", 5, CountdownShow::modal);
    if (console.ended()) return;
    // The serial port is reopened only after the countdown.
    open_serial_port(console);
    trace_link(console, LinkType::serial, console.serial.port_open() ? "back: opened again" : "not opened again");
    if (console.serial.port_open()) {
        // The hub may have restarted, or been replaced, while the link was
        // lost: the window shows again what it holds now.
        console.state.reload_settings_from_hub();
        ask_system_read(console);
        send_pending_requests(console);
    }
    set_disconnect_set(console, true);
}

void on_disconnect_exit(Console& console) { console.end_program(); }

void snmp_exchange_done(Console& console, bool completed) {
    LinkState& state = console.state;
    // Outcomes are ignored unless the chosen type is SNMP and the program is running.
    if (state.connection_type != LinkType::snmp || console.ended()) return;
    if (completed) {
        clear_snmp_failures(state);
        return;
    }
    // The count includes this failure. The fifth failure in a row goes on to be reported as loss.
    const int failures = LinkSupervisionWriter(state.supervision).count_snmp_failure();
    if (failures <= snmpFailuresTolerated) return;
    trace_link(console, LinkType::snmp, "lost: " + std::to_string(failures) + " exchanges failed in a row");
    grey_lamps(console.main);
    console.platform.host.show_modal(console.disconnect);
    while (state.supervision.snmp_failures() > snmpFailuresTolerated && !console.ended()) console.loop.process_events();
    // After a loss, the operator chooses a link afresh.
    if (!console.ended()) set_link(console);
}

void clear_snmp_failures(LinkState& state) { LinkSupervisionWriter(state.supervision).clear_snmp_failures(); }

void wire_supervision(Console& console) {
    Console* c = &console;
    console.main.LinkTimer.on_tick = [c] { on_link_timer_tick(*c); };
    console.disconnect.Command1.on_click = [c] { on_disconnect_continue(*c); };
    console.disconnect.Command2.on_click = [c] { on_disconnect_exit(*c); };
    console.main.SetPort.on_click = [c] { set_link(*c); };
    console.main.SwitchList.on_click = [c] { on_hub_switch(*c); };
}

}  // namespace talvern

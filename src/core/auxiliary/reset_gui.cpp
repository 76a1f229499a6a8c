#include "core/auxiliary/reset_gui.h"

#include "core/console/console.h"
#include "core/platform/serial_port.h"
#include "core/serial/requests.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"

namespace talvern {

namespace {

void reset_serial_link(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    form.LinkTimer.set_enabled(false);
    state.link_watch_paused = true;

    form.SwitchList.set_visible(true);
    form.Interval_Update.set_value(vbChecked);
    form.Timer1.set_enabled(true);
    form.Update_Port_Status.set_enabled(false);

    reset_link_state(console);

    for (Control* control : std::initializer_list<Control*>{
             &form.SYS_PORT_CNT, &form.System_Name, &form.Command2, &form.Flash_Button, &form.Restore_Default_Button,
             &form.TX_SYS_CTRL, &form.Update_All, &form.TX_PRT_CTRL, &form.SSTab2})
        control->set_enabled(true);
    for (std::size_t p = 0; p < portCount; ++p) form.Command1[p].set_enabled(true);
    form.sel_24_ports_enable.set_visible(true);
    form.Detect_Legacy.set_visible(true);

    ask_system_read(console);
    if (!reopen_serial_port(console)) {
        // Nothing polls a port that is not open: the check box says so.
        form.Interval_Update.set_value(vbUnchecked);
        state.link_watch_paused = false;
        return;
    }
    send_pending_requests(console);
    wait_seconds(console, 0.5F);
    send_pending_requests(console);
    state.link_watch_paused = false;
    // The watch runs from here: a hub that stays silent, such as one that
    // does not come back from a reset, is reported like any lost link.
    form.LinkTimer.set_enabled(false);
    form.LinkTimer.set_enabled(true);
}

void end_snmp_batch(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    if (!state.snmp.batch_active()) return;
    state.snmp.end_batch();
    state.snmp.drop_action();
    console.operations.finish(OperationKind::port_control, Outcome::cancelled("the window was reset"));
    form.TX_PRT_CTRL.set_enabled(true);
    form.Detect_Legacy.set_enabled(true);
    form.sel_24_ports_enable.set_enabled(true);
    for (std::size_t p = 0; p < portCount; ++p) {
        form.Command1[p].set_enabled(true);
        form.Port_Description[p].set_enabled(true);
        form.PORT_SYS_MGMNT_2[p].set_enabled(true);
    }
}

}  // namespace

void reset_gui(Console& console) {
    if (console.state.connection_type == LinkType::snmp)
        end_snmp_batch(console);
    else
        reset_serial_link(console);
}

bool reopen_serial_port(Console& console) {
    // open_serial_port closes an open port first and tells the operator when
    // the port cannot be opened.
    open_serial_port(console);
    if (console.serial.port_open()) return true;
    // Nothing can be sent: the link stays idle, with nothing queued and no poll.
    console.main.Timer1.set_enabled(false);
    abandon_requests(console);
    return false;
}

}  // namespace talvern

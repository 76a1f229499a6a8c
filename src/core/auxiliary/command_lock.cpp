/*
 * Locking and unlocking both go through one helper that switches the same fixed set of main-form
 * controls and each port's three controls. Unlocking also clears the SNMP port marks for all
 * portCount ports.
 */
#include "core/auxiliary/command_lock.h"

#include "core/console/console.h"

namespace talvern {

namespace {

void set_commands_enabled(Console& console, bool enabled) {
    MainForm& form = console.main;
    for (Control* control : std::initializer_list<Control*>{
             &form.TX_SYS_CTRL, &form.Reset_GUI, &form.Update_All, &form.Command2, &form.Flash_Button,
             &form.Restore_Default_Button, &form.TX_PRT_CTRL, &form.Detect_Legacy, &form.sel_24_ports_enable})
        control->set_enabled(enabled);
    for (std::size_t p = 0; p < portCount; ++p) {
        form.Command1[p].set_enabled(enabled);
        form.Port_Description[p].set_enabled(enabled);
        form.PORT_SYS_MGMNT_2[p].set_enabled(enabled);
    }
    // The download buttons are enabled only when enabling on a serial connection; on SNMP they
    // stay off after unlock.
    const bool download = enabled && console.state.connection_type == LinkType::serial;
    form.sw_download_button.set_enabled(download);
    form.button_bsl_entr_cmd.set_enabled(download);
}

}  // namespace

void lock_controls(Console& console) { set_commands_enabled(console, false); }

void unlock_controls(Console& console) {
    set_commands_enabled(console, true);
    console.state.snmp.clear_port_matches(portCount);
}

}  // namespace talvern

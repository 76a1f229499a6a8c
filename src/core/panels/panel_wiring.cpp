/*
 * Connects each control of the main window and of both description dialogs to its handler by
 * storing lambdas in the controls' callbacks. Every lambda captures a pointer to the console, so
 * the console must outlive any use of these callbacks.
 */
#include "core/panels/panel_wiring.h"

#include "core/console/console.h"
#include "core/panels/description_edit.h"
#include "core/panels/port_panel.h"
#include "core/panels/system_panel.h"

namespace talvern {

void wire_panels(Console& console) {
    MainForm& form = console.main;
    Console* c = &console;
    form.sel_24_ports_enable.on_click = [c] { on_all_ports_click(*c); };
    form.Detect_Legacy.on_click = [c] { on_detect_legacy_click(*c); };
    // Each description button captures its own index i by value, so button i edits port i; the
    // empty report and absent text make the handler ask for the text in a dialog.
    for (int i = 0; i < portCount; ++i)
        form.Command1[static_cast<std::size_t>(i)].on_click = [c, i] { edit_port_description(*c, i, {}); };
    form.TX_PRT_CTRL.on_click = [c] { send_port_control(*c, {}); };

    form.Update_All.on_click = [c] { on_update_system_click(*c); };
    form.Interval_Update.on_click = [c] { on_auto_refresh_click(*c); };
    form.TX_SYS_CTRL.on_click = [c] { reset_unit(*c, {}); };
    form.Restore_Default_Button.on_click = [c] { restore_factory_defaults(*c, {}); };
    form.Flash_Button.on_click = [c] { save_to_flash(*c, {}); };
    form.Command2.on_click = [c] { edit_system_name(*c, {}); };
    form.SYS_PORT_CNT.on_key_press = [](int key) { return port_count_key_allowed(key); };
    form.POWER_MANAGEMENT_OFF.on_click = [c] { on_power_management_off_click(*c); };

    console.key_in_dialog.Command1.on_click = [c] { on_key_in_button(*c); };
    console.key_in_dialog.on_close = [c] { on_key_in_close(*c); };
    console.port_dialog.Command1.on_click = [c] { on_port_dialog_button(*c); };
    console.port_dialog.on_close = [c] { on_port_dialog_close(*c); };
}

}  // namespace talvern

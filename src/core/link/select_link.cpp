/*
 * Handlers of the link selection dialog. set_connection_type stores the chosen type in
 * console.state.connection_type, empties both hub lists, and shows either the COM port controls or
 * the SNMP controls. wire_select_link binds each control to its handler by a pointer to the
 * Console, so the Console must outlive the dialog's callbacks. Linking and auto-scan are handled
 * in their own files.
 */
#include "core/link/select_link.h"

#include "core/console/console.h"
#include "core/link/auto_scan.h"
#include "core/link/linking.h"
#include "core/platform/serial_port.h"

namespace talvern {

void set_connection_type(Console& console, LinkType type) {
    SelectLinkForm& dialog = console.select_link;
    // Both lists are emptied, so Linking never takes an entry that was listed for the other type.
    console.main.SwitchList.clear();
    dialog.LinkList1.clear();
    console.state.connection_type = type;
    const bool serial = type == LinkType::serial;
    dialog.Command3.set_visible(!serial);
    dialog.PortCombo1.set_visible(serial);
    dialog.Label2.set_visible(serial);
    show_port_path(console);
}

void on_connection_type_click(Console& console) {
    // A list with no item chosen keeps the type in use.
    const int chosen = console.select_link.SelectCombo1.list_index();
    // Index 0 is serial; any other chosen index is SNMP.
    const LinkType type = chosen < 0 ? console.state.connection_type : chosen == 0 ? LinkType::serial : LinkType::snmp;
    set_connection_type(console, type);
}

void on_port_combo_touched(Console& console) {
    // Touching the port drops an auto-scan's find, so Linking probes the port chosen by hand
    // instead.
    console.state.com_scan_found = false;
    show_port_path(console);
}

void show_port_path(Console& console) {
    SelectLinkForm& dialog = console.select_link;
    // With nothing chosen, list_index is -1, which gives 0 and is shown as port 1. This matches
    // the fallback used by the probe.
    const int number = dialog.PortCombo1.list_index() + 1;
    dialog.PortPath.set_caption(console.serial.device_path(number > 0 ? number : 1));
    dialog.PortPath.set_visible(console.state.connection_type == LinkType::serial);
}

void on_exit_click(Console& console) {
    console.state.exit_requested = true;
    console.select_link.hide();
}

void wire_select_link(Console& console) {
    SelectLinkForm& dialog = console.select_link;
    // The captured pointer must stay valid for as long as the dialog can fire.
    Console* c = &console;
    dialog.SelectCombo1.on_click = [c] { on_connection_type_click(*c); };
    dialog.PortCombo1.on_click = [c] { on_port_combo_touched(*c); };
    dialog.PortCombo1.on_dropdown = [c] { on_port_combo_touched(*c); };
    dialog.Command2.on_click = [c] { on_exit_click(*c); };
    dialog.OKButton.on_click = [c] { on_linking_click(*c); };
    dialog.Command1.on_click = [c] { on_auto_scan_click(*c); };
}

}  // namespace talvern

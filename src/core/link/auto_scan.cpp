/*
 * Runs the link dialog's Auto Scan. It locks the dialog's controls, hides and empties the main
 * window's hub list and the dialog's link list, and shows the progress bar. It then runs the COM
 * or IP scan, as the connection type chooses, and waits for it to return. Afterwards it hides the
 * bar and unlocks the controls.
 */
#include "core/link/auto_scan.h"

#include "core/console/console.h"
#include "core/link/com_scan.h"
#include "core/link/ip_scan.h"

namespace talvern {

namespace {

// The controls that could disturb a scan, or start a second one.
void set_dialog_unlocked(SelectLinkForm& dialog, bool unlocked) {
    for (Control* control : std::initializer_list<Control*>{&dialog.OKButton, &dialog.Command2, &dialog.SelectCombo1,
                                                            &dialog.PortCombo1, &dialog.Command1, &dialog.Command3})
        control->set_enabled(unlocked);
}

}  // namespace

void on_auto_scan_click(Console& console) {
    SelectLinkForm& dialog = console.select_link;
    set_dialog_unlocked(dialog, false);
    console.main.SwitchList.set_visible(false);
    console.main.SwitchList.clear();
    dialog.LinkList1.clear();
    dialog.ProgressBar1.set_visible(true);
    // Any connection type other than serial takes the IP scan.
    if (console.state.connection_type == LinkType::serial)
        scan_com_ports(console);
    else
        scan_ip_ranges(console);
    dialog.ProgressBar1.set_visible(false);
    set_dialog_unlocked(dialog, true);
}

}  // namespace talvern

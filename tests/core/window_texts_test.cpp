/*
 * Builds a WiredConsole on a virtual platform and compares the captions and texts of the main form
 * and its dialogs with fixed strings before any input reaches them. The strings must match
 * exactly, including runs of blanks, trailing spaces on some port frames and the doubled ampersand
 * in the system frame's caption.
 */
#include <gtest/gtest.h>

#include "core/console/console.h"
#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

// The windows' own texts, blanks and doubled ampersands included: the
// operator and outside tools find the controls by them.
TEST(WindowTexts, CaptionsAreTheWindowsOwn) {
    // Declared first, so the console built from its platform is destroyed before it.
    sim::VirtualPlatform rig;
    testing::WiredConsole console{rig.platform()};
    const MainForm& form = console.main;
    // Each actual text is copied into a std::string when the table is built, so every entry
    // reflects the windows as freshly constructed. Port frames 11 and 23 carry a trailing blank
    // while 1 and 24 do not, and "&&" is the form's escape for a single shown ampersand.
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {form.caption(), "Talvern KRV824 GUI"},
        {form.Port_Frame[0].caption(), "Port 1"},
        {form.Port_Frame[10].caption(), "Port 11 "},
        {form.Port_Frame[22].caption(), "Port 23 "},
        {form.Port_Frame[23].caption(), "Port 24"},
        {form.Command1[5].caption(), "Edit"},
        {form.DETECT_LEGACY_1[5].caption(), "Check1"},
        {form.PORT_STATUS[5].caption(), "(status)"},
        {form.Frame4.caption(), "Port Commands"},
        {form.sel_24_ports_enable.caption(), "Enable/Disable All Ports"},
        {form.Interval_Update.caption(), "Enable Auto-Refresh"},
        {form.Detect_Legacy.caption(), "Detect Legacy Signature"},
        {form.all_24_ports_enable.caption(), "All 24-ports Enable"},
        {form.Update_Port_Status.caption(), "Update Port Status Only"},
        {form.TX_PRT_CTRL.caption(), "Send Port Control"},
        {form.Frame8.caption(), "LED key (Port status)"},
        {form.KeyLabel.caption(), "Detecting        Disable/Error      Port Connected "},
        {form.NoteLabel.caption(),
         "NOTE: To send changes made in this section to the PoE                system, click on 'Send Port Control'"},
        {form.PORT_DISC_R[0].caption(), "(ohm)"},
        {form.PORT_DISC_C[0].caption(), "(uF)"},
        {form.PORT_CLASS_1[0].caption(), "(mA)"},
        {form.PORT_CLASS_2[0].caption(), "(Class)"},
        {form.Sys_Ctrl.caption(), "System Setup && Control"},
        {form.TX_SYS_CTRL.caption(), "System Reset"},
        {form.Update_All.caption(), "Update System"},
        {form.Reset_GUI.caption(), "Reset GUI"},
        {form.Sys_Info.caption(), "System Info"},
        {form.SystemNameLabel.caption(), "System ID/Name"},
        {form.SOFTWARE_VERSION.caption(), "FW Rev"},
        {form.HARDWARE_VERSION.caption(), "PoE ID Rev"},
        {form.SYSTEM_STATUS.caption(), "No Connection"},
        {form.Frame3.caption(), "System/Port Param"},
        {form.Restore_Default_Button.caption(), "Restore Factory Defaults"},
        {form.Flash_Button.caption(), "Save Parameters   to Flash "},
        {form.Frame5.caption(), "Download"},
        {form.button_bsl_entr_cmd.caption(), "ENTR"},
        {form.sw_download_button.caption(), "Download "},
        {form.Frame1.caption(), "LOG"},
        {form.DebugLog.text(), "Drop down to see the log"},
        {form.ClearDebugLog.caption(), "Clear Log"},
        {form.Legacy_Label.caption(), "Legacy Detect is Enabled"},
        {form.TX_PRT_CTRL_2.caption(), "Send Port Control    ( 24 ports)"},
        {form.POWER_MANAGEMENT_OFF.caption(), "Power Management Off"},
        {form.BOX_PWR.caption(), "Watts"},
        {form.PortSet.caption(), "System Operation"},
        {form.SetPort.caption(), "Set Link"},
        {console.waiting.caption(), "Talvern GUI"},
        {console.process_form.caption(), "Talvern GUI"},
        {console.process_form.Label1.caption(), "Processing ........."},
        {console.process_form.Command1.caption(), "Cancel"},
        {console.about_dialog.caption(), "About Talvern KRV824 GUI"},
        {console.key_in_dialog.Frame1.caption(), "Max.10 Characters"},
        {console.port_dialog.caption(), "Talvern GUI"},
        {console.port_dialog.Frame1.caption(), "Please Enter Port Description Max.10 Char."},
    };
    // Compares each string with its literal by content and continues after a mismatch, so one run
    // reports every caption that differs.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
}  // namespace talvern

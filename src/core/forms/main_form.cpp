/*
 * Builds the main window. It fills the tab items, port frame captions and list choices, locks the
 * description and name fields, and hides or disables the controls that only hold values. Each
 * timer gets its starting interval from the link constants.
 */
#include "core/forms/main_form.h"

#include "core/state/link_constants.h"

namespace talvern {

// Turns a zero-based index into a one-based caption; ports 10, 11 and 23 get a trailing blank, so
// i = 9 gives "Port 10 ".
std::string MainForm::port_frame_caption(int i) {
    const int number = i + 1;
    const bool trailing_blank = number == 10 || number == 11 || number == 23;
    return "Port " + std::to_string(number) + (trailing_blank ? " " : "");
}

// The timers are built in the initialiser list because each one needs the event loop.
MainForm::MainForm(EventLoop& loop)
    : Form("PoE_GUI_Form1", "Talvern KRV824 GUI"),
      Timer1(loop, "Timer1", statusPollStartMs),
      Timer2(loop, "Timer2", stallKickMs),
      LinkTimer(loop, "LinkTimer", linkWatchMs),
      SnmpTimer(loop, "SnmpTimer", snmpTimerStartMs),
      download_timer(loop, "download_timer", 0),
      reply_overdue_timer(loop, "reply_overdue_timer", replyOverdueMs) {
    SSTab2.add_item("Port Description");
    SSTab2.add_item("Parametric Information");
    SSTab2.set_list_index(0);

    // These two check boxes are hidden and disabled, so the operator can neither see nor toggle
    // them.
    for (CheckBox* hidden : {&all_24_ports_enable, &Update_Port_Status}) {
        hidden->set_visible(false);
        hidden->set_enabled(false);
    }
    for (int i = 0; i < portCount; ++i) {
        const auto p = static_cast<std::size_t>(i);
        Port_Frame[p].set_caption(port_frame_caption(i));
        Port_Description[p].set_locked(true);
        DETECT_LEGACY_1[p].set_visible(false);
        PORT_STATUS[p].set_visible(false);
        // Each port's priority combo lists Critical, High and Low in that order, so list index 0
        // is Critical.
        for (const char* priority : {"Critical", "High", "Low"}) PORT_SYS_MGMNT_3[p].add_item(priority);
    }
    LegacyHeading.set_visible(false);

    // Port counts rise in steps of eight, so list index k stands for 8 * (k + 1) ports.
    for (const char* count : {"8", "16", "24", "32", "40", "48"}) SYS_PORT_CNT.add_item(count);
    for (CheckBox* hidden : {&COMMON_CTRL_2, &CALIBRATE_CURRENT, &AC_DISCONNECT_SELECT, &CALIBRATE})
        hidden->set_visible(false);
    System_Name.set_locked(true);

    SwitchList.set_visible(false);
    Legacy_Label.set_visible(false);

    Frame7_2.set_visible(false);
    PORT_KNOCKOFF_ENABLE.set_visible(false);
    // The three supply limits stay in the window but cannot be edited.
    for (TextBox* limit : {&POWER_LIMIT_WITH_BOTH_SUPPLIES, &POWER_LIMIT_WITH_SUPPLY_1, &POWER_LIMIT_WITH_SUPPLY_2})
        limit->set_enabled(false);
    for (Control* hidden : std::initializer_list<Control*>{&Frame2, &button_set_temp_matrix, &button_prog_global_matrix,
                                                           &Text_logical_port_num, &Text_physical_port_num})
        hidden->set_visible(false);
}

}  // namespace talvern

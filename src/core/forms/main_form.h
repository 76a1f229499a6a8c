/*
 * Declares the main window as one flat set of named controls, grouped by the tab or frame they sit
 * in. Per-port control arrays hold portCount entries, and six timers take the event loop when they
 * are built. The constructor in main_form.cpp fills the lists and hides or locks the controls used
 * only as a store. Other code treats these controls as the hub's settings, so a hidden control
 * still carries a value. Each field passes its own name as the control's name string.
 */
#pragma once

#include <array>
#include <string>

#include "core/forms/control_array.h"
#include "core/forms/controls.h"
#include "core/state/link_state.h"

namespace talvern {

// Only a reference to the loop is taken, so a declaration is enough here.
class EventLoop;

// The main window "Talvern KRV824 GUI": the display and the store of the
// hub's settings. Hidden controls exist and hold values like visible ones.
class MainForm : public Form {
public:
    // The loop is handed on to each of the six timers.
    explicit MainForm(EventLoop& loop);

    // Caption given to the dialogs that take the application title; the main window's own caption
    // is longer.
    static constexpr const char* applicationTitle = "Talvern GUI";

    // Tab control with its two tabs
    ListControl SSTab2{"SSTab2"};

    // Tab 0 "Port Description"
    Frame Frame4{"Frame4", "Port Commands"};
    CheckBox sel_24_ports_enable{"sel_24_ports_enable", "Enable/Disable All Ports"};
    // Starts checked, so auto-refresh is on when the window opens.
    CheckBox Interval_Update{"Interval_Update", "Enable Auto-Refresh", vbChecked};
    CheckBox Detect_Legacy{"Detect_Legacy", "Detect Legacy Signature"};
    // Hidden and disabled by the constructor, together with Update_Port_Status below.
    CheckBox all_24_ports_enable{"all_24_ports_enable", "All 24-ports Enable"};
    CheckBox Update_Port_Status{"Update_Port_Status", "Update Port Status Only"};
    // The per-port arrays hold portCount controls, with port p at index p; the trailing argument
    // is given to each element as it is built.
    ControlArray<Frame> Port_Frame{"Port_Frame", portCount, std::string()};
    ControlArray<CheckBox> PORT_SYS_MGMNT_2{"PORT_SYS_MGMNT_2", portCount, std::string()};
    ControlArray<TextBox> Port_Description{"Port_Description", portCount};
    ControlArray<Button> Command1{"Command1", portCount, std::string("Edit")};
    // Each port lamp starts yellow, the colour the LED key gives to Detecting.
    ControlArray<Lamp> Shape1{"Shape1", portCount, colourYellow};
    ControlArray<CheckBox> DETECT_LEGACY_1{"DETECT_LEGACY_1", portCount, std::string("Check1")};
    ControlArray<Label> PORT_STATUS{"PORT_STATUS", portCount, std::string("(status)")};
    Button TX_PRT_CTRL{"TX_PRT_CTRL", "Send Port Control"};
    Frame Frame8{"Frame8", "LED key (Port status)"};
    // The key lamps use the port lamps' colours: yellow for detecting, red for disabled or error,
    // green for connected.
    Lamp KeyLampDetecting{"KeyLampDetecting", colourYellow};
    Lamp KeyLampDisabled{"KeyLampDisabled", colourRed};
    Lamp KeyLampConnected{"KeyLampConnected", colourGreen};
    Label KeyLabel{"KeyLabel", "Detecting        Disable/Error      Port Connected "};
    Label NoteLabel{"NoteLabel",
                    "NOTE: To send changes made in this section to the PoE                system, click on "
                    "'Send Port Control'"};
    Label EnableHeading{"EnableHeading", "Enable"};
    Label DescriptionHeading{"DescriptionHeading", "Port Description"};
    // Hidden by the constructor, along with the per-port legacy check boxes and status labels.
    Label LegacyHeading{"LegacyHeading", "Legacy Detect"};

    // Tab 1 "Parametric Information"
    ControlArray<Label> PORT_DISC_R{"PORT_DISC_R", portCount, std::string("(ohm)")};
    // Each parametric label starts with its unit in brackets as placeholder text.
    ControlArray<Label> PORT_DISC_C{"PORT_DISC_C", portCount, std::string("(uF)")};
    ControlArray<Label> PORT_CURRENT{"PORT_CURRENT", portCount, std::string("(mA)")};
    ControlArray<Label> PORT_VOLTAGE{"PORT_VOLTAGE", portCount, std::string("(V)")};
    ControlArray<Label> PORT_POWER{"PORT_POWER", portCount, std::string("(mW)")};
    ControlArray<Label> PORT_CLASS_1{"PORT_CLASS_1", portCount, std::string("(mA)")};
    ControlArray<Label> PORT_CLASS_2{"PORT_CLASS_2", portCount, std::string("(Class)")};
    // Column headings of the seven parametric arrays, in the order the arrays are declared.
    static constexpr std::array<const char*, 7> parametricHeadings{
        "Discovery R", "Discovery C", "Current (mA)", "Voltage (V)", "Power (mW)", "Class Current", "Determined Class"};

    // "System Setup & Control"
    Frame Sys_Ctrl{"Sys_Ctrl", "System Setup && Control"};
    Label PortsInSystemLabel{"PortsInSystemLabel", "Ports In System"};
    // Filled by the constructor with the counts 8 to 48.
    ComboBox SYS_PORT_CNT{"SYS_PORT_CNT"};
    Button TX_SYS_CTRL{"TX_SYS_CTRL", "System Reset"};
    Button Update_All{"Update_All", "Update System"};
    Button Reset_GUI{"Reset_GUI", "Reset GUI"};
    // These four uncaptioned check boxes are hidden by the constructor and only hold flags.
    CheckBox COMMON_CTRL_2{"COMMON_CTRL_2", ""};
    CheckBox CALIBRATE_CURRENT{"CALIBRATE_CURRENT", ""};
    CheckBox AC_DISCONNECT_SELECT{"AC_DISCONNECT_SELECT", ""};
    CheckBox CALIBRATE{"CALIBRATE", ""};

    // "System Info"
    Frame Sys_Info{"Sys_Info", "System Info"};
    // Locked by the constructor, so the operator cannot type a name into it directly.
    TextBox System_Name{"System_Name"};
    Label SystemNameLabel{"SystemNameLabel", "System ID/Name"};
    Button Command2{"Command2", "Edit"};
    Label SOFTWARE_VERSION{"SOFTWARE_VERSION", "FW Rev"};
    Label SoftwareVersionHeading{"SoftwareVersionHeading", "Firmware Revision"};
    Label HARDWARE_VERSION{"HARDWARE_VERSION", "PoE ID Rev"};
    Label HardwareVersionHeading{"HardwareVersionHeading", "PoE ID Revision"};
    // Reads "No Connection" until some other code sets a status.
    Label SYSTEM_STATUS{"SYSTEM_STATUS", "No Connection"};
    Label SystemStatusHeading{"SystemStatusHeading", "System Status"};

    // "System/Port Param"
    Frame Frame3{"Frame3", "System/Port Param"};
    Button Restore_Default_Button{"Restore_Default_Button", "Restore Factory Defaults"};
    Button Flash_Button{"Flash_Button", "Save Parameters   to Flash "};

    // "Download"
    Frame Frame5{"Frame5", "Download"};
    Button button_bsl_entr_cmd{"button_bsl_entr_cmd", "ENTR"};
    Button sw_download_button{"sw_download_button", "Download "};
    Label label_download_message{"label_download_message", ""};
    Label download_progress{"download_progress", ""};  // the line being sent out of the file's lines

    // "LOG"
    Frame Frame1{"Frame1", "LOG"};
    ComboBox DebugLog{"DebugLog", "Drop down to see the log"};
    Button ClearDebugLog{"ClearDebugLog", "Clear Log"};

    // Hidden by the constructor, as is Legacy_Label below.
    ListBox SwitchList{"SwitchList"};
    Label Legacy_Label{"Legacy_Label", "Legacy Detect is Enabled"};

    // Hidden store of the per-port and power-management settings
    Frame Frame7_2{"Frame7(2)", ""};
    // The constructor hides Frame7_2; these per-port settings and the power management fields keep
    // their values regardless.
    ControlArray<CheckBox> BYPASS_DETECTION{"BYPASS_DETECTION", portCount, std::string()};
    ControlArray<CheckBox> BYPASS_CLASSIFICATION{"BYPASS_CLASSIFICATION", portCount, std::string()};
    ControlArray<CheckBox> BYPASS_POWERUP{"BYPASS_POWERUP", portCount, std::string()};
    // Each priority combo lists Critical, High and Low, at indices 0 to 2.
    ControlArray<ComboBox> PORT_SYS_MGMNT_3{"PORT_SYS_MGMNT_3", portCount};
    // Every port's power limit starts as "0".
    ControlArray<TextBox> PORT_PWR_LMT{"PORT_PWR_LMT", portCount, std::string("0")};
    Button TX_PRT_CTRL_2{"TX_PRT_CTRL_2", "Send Port Control    ( 24 ports)"};
    Frame Frame9{"Frame9", "Power Management"};
    CheckBox POWER_MANAGEMENT_OFF{"POWER_MANAGEMENT_OFF", "Power Management Off"};
    CheckBox PORT_KNOCKOFF_ENABLE{"PORT_KNOCKOFF_ENABLE", ""};
    // The three supply limits start as "0" and are disabled by the constructor.
    TextBox POWER_LIMIT_WITH_BOTH_SUPPLIES{"POWER_LIMIT_WITH_BOTH_SUPPLIES", "0"};
    TextBox POWER_LIMIT_WITH_SUPPLY_1{"POWER_LIMIT_WITH_SUPPLY_1", "0"};
    TextBox POWER_LIMIT_WITH_SUPPLY_2{"POWER_LIMIT_WITH_SUPPLY_2", "0"};
    Label BOX_PWR{"BOX_PWR", "Watts"};
    Button System_Control{"System_Control", "Update System Control"};

    // Hidden "Port Mapping" frame, without behaviour
    Frame Frame2{"Frame2", "Port Mapping"};
    Button button_set_temp_matrix{"button_set_temp_matrix", "Set Temp Matrix"};
    Button button_prog_global_matrix{"button_prog_global_matrix", "Program Global Matrix"};
    TextBox Text_logical_port_num{"Text_logical_port_num"};
    TextBox Text_physical_port_num{"Text_physical_port_num"};

    // Menu "System Operation"
    Label PortSet{"PortSet", "System Operation"};
    Button SetPort{"SetPort", "Set Link"};
    Button PowerHistoryMenu{"PowerHistoryMenu", "Power History"};
    Button RecordReadings{"RecordReadings", "Record Readings\x85"};  // ends in an ellipsis
    Button StopRecording{"StopRecording", "Stop Recording"};
    Button AboutMe{"AboutMe", "About"};
    Button Exit{"Exit", "Exit"};

    // Timers
    Timer Timer1;
    // Timer1 starts at statusPollStartMs, Timer2 at stallKickMs, LinkTimer at linkWatchMs and
    // SnmpTimer at snmpTimerStartMs.
    Timer Timer2;
    Timer LinkTimer;
    Timer SnmpTimer;
    // Built with an interval of 0, unlike the other timers, whose intervals come from the link
    // constants.
    Timer download_timer;
    // Not a window's: from this long after a request, the serial link looks
    // for the hub's telemetry in place of the reply.
    Timer reply_overdue_timer;

    // The caption of port frame i ("Port 10 " and a few others end in a blank).
    static std::string port_frame_caption(int i);
};

}  // namespace talvern

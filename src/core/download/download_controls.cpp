/*
 * Locks and unlocks the window around a firmware download, ends the download session, and tells
 * the download's outcome. stop_gui_activity and end_download are a pair: both walk the same
 * control list and the same timers, in opposite directions. end_download also tells a refused
 * outcome for a session that is still active, then clears the session. The blinking label
 * alternates with each flash_download_message call.
 */
#include "core/download/download_controls.h"

#include <vector>

#include "core/console/console.h"
#include "core/download/download_session_writer.h"
#include "core/download/download_trace.h"

namespace talvern {

namespace {

constexpr const char* downloadMessage = "DOWNLOAD                  IN     PROGRESS";

// The controls a download disables and gives back, in this order.
std::vector<Control*> download_locked_controls(MainForm& form) {
    // Built again on every call, so disabling and enabling always cover the same controls: four
    // system controls, three per port, then ten buttons.
    std::vector<Control*> controls{&form.System_Name, &form.Command2, &form.Detect_Legacy, &form.sel_24_ports_enable};
    for (std::size_t i = 0; i < portCount; ++i) {
        controls.push_back(&form.Command1[i]);
        controls.push_back(&form.Port_Description[i]);
        controls.push_back(&form.PORT_SYS_MGMNT_2[i]);
    }
    for (Control* button : std::initializer_list<Control*>{
             &form.sw_download_button, &form.button_bsl_entr_cmd, &form.Reset_GUI, &form.Update_All, &form.TX_SYS_CTRL,
             &form.TX_PRT_CTRL, &form.button_set_temp_matrix, &form.button_prog_global_matrix,
             &form.Restore_Default_Button, &form.Flash_Button})
        controls.push_back(button);
    return controls;
}

// Timer1 is stopped and restarted only when the connection is serial.
bool on_serial_link(const Console& console) { return console.state.connection_type == LinkType::serial; }

}  // namespace

void stop_gui_activity(Console& console) {
    MainForm& form = console.main;
    for (Control* control : download_locked_controls(form)) control->set_enabled(false);
    form.Timer2.set_enabled(false);
    if (on_serial_link(console)) form.Timer1.set_enabled(false);
    // Unchecking Interval_Update also stops the periodic update; end_download checks it again.
    form.Interval_Update.set_value(vbUnchecked);
}

void end_download(Console& console) {
    MainForm& form = console.main;
    for (Control* control : download_locked_controls(form)) control->set_enabled(true);
    form.Timer2.set_enabled(true);
    form.Interval_Update.set_value(vbChecked);
    if (on_serial_link(console)) form.Timer1.set_enabled(true);
    stop_download_message(console);
    // An end no outcome was told for: the hub does not run the new firmware.
    if (console.state.download.active())
        tell_download_outcome(console, Outcome::refused("the download ended before the hub had the whole image"));
    if (console.state.download.active()) trace_download_end(console.platform.log, console.state.download.state());
    DownloadSessionWriter(console.state.download).set_active(false);
}

void end_download_and_resume(Console& console) {
    end_download(console);
    console.main.SwitchList.set_visible(true);
    // Clearing the flag lets link supervision run again, after the pause set when the download
    // began.
    console.state.link_watch_paused = false;
}

void tell_download_outcome(Console& console, const Outcome& outcome) {
    console.operations.finish(OperationKind::download, outcome);
}

// The message box comes first, so the operator sees the reason before the outcome reaches whoever
// started the download.
void report_download_failure(Console& console, const Outcome& outcome) {
    console.message(outcome.reason);
    tell_download_outcome(console, outcome);
}

void flash_download_message(Console& console) {
    LinkState& state = console.state;
    // Shows the text when the flag is on, then flips the flag. From off, the first call shows ""
    // and the second shows the text.
    console.main.label_download_message.set_caption(state.download.blink_on() ? downloadMessage : "");
    DownloadSessionWriter(state.download).set_blink_on(!state.download.blink_on());
}

void stop_download_message(Console& console) {
    console.main.label_download_message.set_caption("");
    console.main.download_progress.set_caption("");
    // Resets the flag so the next blink starts from an empty label.
    DownloadSessionWriter(console.state.download).set_blink_on(false);
}

}  // namespace talvern

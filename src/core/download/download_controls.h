#pragma once

namespace talvern {

class Console;

// Disables the operator's controls and stops the polls for a download.
void stop_gui_activity(Console& console);
// Gives the controls back, restarts the polls and clears download_mode.
void end_download(Console& console);
// end_download after a download that failed, was refused or never started:
// link supervision resumes and the hub list shows again.
void end_download_and_resume(Console& console);

// The blinking "DOWNLOAD ... IN ... PROGRESS" label: one step of the blink.
void flash_download_message(Console& console);
// Empties the label and the progress line.
void stop_download_message(Console& console);

}  // namespace talvern

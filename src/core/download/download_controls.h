#pragma once

#include "core/state/operation.h"

namespace talvern {

class Console;

// Disables the operator's controls and stops the polls for a download.
void stop_gui_activity(Console& console);
// Gives the controls back, restarts the polls and ends the download session.
void end_download(Console& console);
// end_download after a download that failed, was refused or never started:
// link supervision resumes and the hub list shows again.
void end_download_and_resume(Console& console);

// The reason of a download cancelled in the file dialog.
constexpr const char* noDownloadFile = "no download file was chosen";

// Tells whoever started the download how it ended.
void tell_download_outcome(Console& console, const Outcome& outcome);
// A download that ends in a message box: the box shows the outcome's reason,
// then the outcome is told. The caller ends the download.
void report_download_failure(Console& console, const Outcome& outcome);

// The blinking "DOWNLOAD ... IN ... PROGRESS" label: one step of the blink.
void flash_download_message(Console& console);
// Empties the label and the progress line.
void stop_download_message(Console& console);

}  // namespace talvern

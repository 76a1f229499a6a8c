#pragma once

#include <optional>
#include <string>

#include "core/state/operation.h"

namespace talvern {

class Console;

// What a download is given up front instead of asking the operator: the
// file, and whether a file that fails the check is sent anyway.
struct DownloadAnswers {
    std::string file;
    bool send_failing_file = false;
};

// "Download ": the hub runs its application. The window starts it with an
// empty report and asks; the progress told is the S-record lines sent.
void download_firmware(Console& console, OperationReport report,
                       const std::optional<DownloadAnswers>& answers = std::nullopt);
// "ENTR": the hub already runs its bootloader.
void on_bsl_entr_click(Console& console);

// Hands the buttons, download_timer and the received chunks to the download.
void wire_download(Console& console);

}  // namespace talvern

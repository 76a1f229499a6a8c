#pragma once

namespace talvern {

class Console;

// "Download ": the hub runs its application.
void on_sw_download_click(Console& console);
// "ENTR": the hub already runs its bootloader.
void on_bsl_entr_click(Console& console);

// Hands the buttons, download_timer and the received chunks to the download.
void wire_download(Console& console);

}  // namespace talvern

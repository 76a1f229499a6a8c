#pragma once

namespace talvern {

class Console;

// The "Port Description" tab: port enables, legacy detection, descriptions
// and "Send Port Control".
void on_all_ports_click(Console& console);            // sel_24_ports_enable
void on_detect_legacy_click(Console& console);        // Detect_Legacy
void on_port_edit_click(Console& console, int port);  // Command1(port)
void on_send_port_control_click(Console& console);    // TX_PRT_CTRL

}  // namespace talvern

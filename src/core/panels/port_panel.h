#pragma once

#include <optional>
#include <string>

#include "core/state/operation.h"

namespace talvern {

class Console;

// The "Port Description" tab: port enables, legacy detection, descriptions
// and "Send Port Control".
void on_all_ports_click(Console& console);      // sel_24_ports_enable
void on_detect_legacy_click(Console& console);  // Detect_Legacy

// The operations of the tab. The window starts them with an empty report and
// asks for the text in a dialog; talvern-ctl gives its report and the text.
void edit_port_description(Console& console, int port, OperationReport report,
                           const std::optional<std::string>& text = std::nullopt);  // Command1(port)
void send_port_control(Console& console, OperationReport report);                   // TX_PRT_CTRL

}  // namespace talvern

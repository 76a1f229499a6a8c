#pragma once

#include <cstdint>

namespace talvern {

class Console;
enum class LinkType : std::uint8_t;

// The link dialog sets up links of `type` from now on: its hub lists are
// emptied, and it shows the COM port or the IP address controls to match.
void set_connection_type(Console& console, LinkType type);

// Handlers of the link selection dialog.
void on_connection_type_click(Console& console);  // SelectCombo1
void on_port_combo_touched(Console& console);     // PortCombo1 click and drop-down
void on_exit_click(Console& console);             // Command2 "Exit Talvern GUI"
// Shows beside the port combo the device path of the port it names, with
// the serial type only; the dialog shows it from its first showing on.
void show_port_path(Console& console);
void wire_select_link(Console& console);

}  // namespace talvern

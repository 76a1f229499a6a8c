#pragma once

#include <string>

namespace talvern {

class Console;

// In the shown link dialog: chooses the serial type and port `com_port` and
// links as "Linking" does.
void choose_port_and_link(Console& console, int com_port);
// In the shown link dialog: chooses the SNMP type, lists the agent at
// `address` as an auto-scan lists one it found, selects it and links as
// "Linking" does.
void choose_agent_and_link(Console& console, const std::string& address);

// Start-up shortcut: the first time the link dialog is shown, it chooses the
// serial type and port `com_port` and presses "Linking" once, as an operator
// would. When no hub answers, the dialog stays open as usual.
void link_when_dialog_first_shown(Console& console, int com_port);

// The same for an SNMP agent: the dialog chooses the SNMP type, lists the
// agent at `address`, selects it and presses "Linking" once.
void link_agent_when_dialog_first_shown(Console& console, const std::string& address);

}  // namespace talvern

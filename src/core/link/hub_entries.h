#pragma once

#include <optional>
#include <string>

namespace talvern {

// Entries of the hub lists LinkList1 (dialog) and SwitchList (main window).
// Every entry starts with the hub's address and a blank.
std::string serial_link_entry(int port);                     // LinkList1, serial hub
std::string serial_switch_entry(int port);                   // SwitchList, serial hub linked by hand
std::string scanned_serial_switch_entry(int port);           // SwitchList, serial hub found by a scan
std::string agent_link_entry(const std::string& address);    // LinkList1, SNMP agent
std::string agent_switch_entry(const std::string& address);  // SwitchList, SNMP agent

// The port number written right after "COM" (COM7 gives 7, COM12 gives 12);
// nothing when no digit follows.
std::optional<int> entry_com_port(const std::string& entry);
// The address before the first blank within the first 18 characters.
std::optional<std::string> entry_agent_address(const std::string& entry);

// "COMn" (any case) as a port number 1 to 16.
std::optional<int> com_port_from_name(const std::string& name);
// Whether `text` is a dotted IPv4 address: four numbers 0 to 255.
bool is_dotted_ipv4(const std::string& text);

}  // namespace talvern

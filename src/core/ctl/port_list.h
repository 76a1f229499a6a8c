#pragma once

#include <string>
#include <vector>

namespace talvern {

// A list of ports as the command line gives it: "3", "3,7", "1-4", "1-4,9".
struct PortList {
    std::vector<int> ports;  // 1 to 24, ascending, each once
    std::string error;       // not empty: the text is refused, with this reason
};

PortList parse_port_list(const std::string& text);

// The ports of `text` (a "[Protect] Ports=" value) that `list` names too; a
// part of `text` that does not read as ports is left out.
std::vector<int> protected_ports(const std::vector<int>& list, const std::string& text);

// "3,7,9" of the port numbers.
std::string port_list_text(const std::vector<int>& ports);

}  // namespace talvern

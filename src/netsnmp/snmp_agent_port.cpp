#include "netsnmp/snmp_agent_port.h"

#include <cctype>
#include <charconv>

namespace talvern {

int snmp_agent_port(const Profile& profile, const std::string& ipset_path) {
    constexpr int standardPort = 161;
    const std::string text = profile.read(ipset_path, "SNMP", "Port", "", 16);
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535) return standardPort;
    return port;
}

SnmpVersion snmp_version(const Profile& profile, const std::string& ipset_path) {
    std::string text = profile.read(ipset_path, "SNMP", "Version", "", 8);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text == "2c" || text == "v2c" ? SnmpVersion::v2c : SnmpVersion::v1;
}

}  // namespace talvern

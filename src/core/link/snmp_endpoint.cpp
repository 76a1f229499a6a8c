/*
 * Reads the SNMP agent port and protocol version from section "SNMP" of the settings file on every
 * call. Each value falls back to a default when it is missing or unusable, and read_snmp_endpoint
 * pairs the two.
 */
#include "core/link/snmp_endpoint.h"

#include <cctype>
#include <charconv>

#include "core/platform/profile.h"

namespace talvern {

namespace {

int agent_port(const Profile& profile, const std::string& ipset_path) {
    const std::string text = profile.read(ipset_path, "SNMP", "Port", "", 16);
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must parse as a number. "161x", an empty text, 0 and 70000 all give
    // standardPort.
    if (error != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535)
        return SnmpEndpoint::standardPort;
    return port;
}

SnmpVersion version(const Profile& profile, const std::string& ipset_path) {
    std::string text = profile.read(ipset_path, "SNMP", "Version", "", 8);
    // Lowercasing lets "V2C" and "2C" match as well.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text == "2c" || text == "v2c" ? SnmpVersion::v2c : SnmpVersion::v1;
}

}  // namespace

SnmpEndpoint read_snmp_endpoint(const Profile& profile, const std::string& ipset_path) {
    return {agent_port(profile, ipset_path), version(profile, ipset_path)};
}

}  // namespace talvern

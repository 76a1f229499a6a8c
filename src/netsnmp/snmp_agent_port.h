#pragma once

#include <string>

#include "core/platform/profile.h"
#include "netsnmp/netsnmp_manager.h"

namespace talvern {

// The agents' UDP port: key "Port" of section "SNMP" of the settings file
// at `ipset_path`, or 161 when the key is missing or not a port number.
int snmp_agent_port(const Profile& profile, const std::string& ipset_path);

// The protocol version: key "Version" of section "SNMP" says "2c" for
// SNMPv2c; anything else, or no key, is SNMPv1.
SnmpVersion snmp_version(const Profile& profile, const std::string& ipset_path);

}  // namespace talvern

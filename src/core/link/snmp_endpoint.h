#pragma once

#include <string>

#include "core/platform/snmp_endpoint.h"

namespace talvern {

class Profile;

// Keys "Port" and "Version" of section "SNMP" of the settings file at
// `ipset_path`: the agents' UDP port (161 when missing or not a port number)
// and the protocol ("2c" or "v2c", in any case, for SNMPv2c; SNMPv1
// otherwise). Read each time a link or a scan starts, so that an edited file
// counts without a restart.
SnmpEndpoint read_snmp_endpoint(const Profile& profile, const std::string& ipset_path);

}  // namespace talvern

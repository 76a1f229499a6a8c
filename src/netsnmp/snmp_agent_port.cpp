/*
 * Each function reads the whole endpoint from the settings file on every call and returns one of
 * its fields.
 */
#include "netsnmp/snmp_agent_port.h"

#include "core/link/snmp_endpoint.h"

namespace talvern {

int snmp_agent_port(const Profile& profile, const std::string& ipset_path) {
    return read_snmp_endpoint(profile, ipset_path).port;
}

SnmpVersion snmp_version(const Profile& profile, const std::string& ipset_path) {
    return read_snmp_endpoint(profile, ipset_path).version;
}

}  // namespace talvern

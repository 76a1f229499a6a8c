/*
 * Resolves MIB object names to dotted numeric identifiers through net-snmp's MIB tree, keeping
 * each resolved name until the next `load_mib`.
 */
#include "netsnmp/netsnmp_mib_store.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <fstream>

#include "netsnmp/netsnmp_library.h"

namespace talvern {

NetSnmpMibStore::NetSnmpMibStore(const std::string& mib_folder) { prepare_netsnmp(mib_folder); }

bool NetSnmpMibStore::load_mib(const std::string& path) {
    // An unreadable file is refused before the cache is touched; a load that reaches the parser
    // clears it, as new modules can change what a name resolves to.
    if (!std::ifstream(path)) return false;
    identifiers_.clear();
    return read_mib(path.c_str()) != nullptr;
}

std::string NetSnmpMibStore::object_identifier(const std::string& name) const {
    if (const auto known = identifiers_.find(name); known != identifiers_.end()) return known->second;
    oid sub_ids[MAX_OID_LEN];
    std::size_t length = MAX_OID_LEN;
    // Failed lookups are not cached, so they go to the library again each time.
    if (name.empty() || get_node(name.c_str(), sub_ids, &length) == 0) return "";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += (i == 0 ? "" : ".") + std::to_string(sub_ids[i]);
    identifiers_.emplace(name, text);
    return text;
}

}  // namespace talvern

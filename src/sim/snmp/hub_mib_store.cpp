/*
 * Stands in for a MIB loader. load_mib only records the path and, when the file name is
 * talvern.mib, turns on name lookups. object_identifier then answers from the table in
 * hub_objects.
 */
#include "sim/snmp/hub_mib_store.h"

#include "sim/snmp/hub_objects.h"

namespace talvern::sim {

bool HubMibStore::load_mib(const std::string& path) {
    loaded.push_back(path);
    std::string name = path;
    // Both kinds of separator are stripped, so "mibs\talvern.mib" and "/x/talvern.mib" both match.
    // Loading always reports success.
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    if (name == "talvern.mib") knows_hub_ = true;
    return true;
}

std::string HubMibStore::object_identifier(const std::string& name) const {
    const HubObject* object = knows_hub_ ? find_hub_object(name) : nullptr;
    // Returns an empty string for every name until talvern.mib is loaded, and for unknown names
    // after that.
    return object != nullptr ? hub_object_oid(*object) : "";
}

}  // namespace talvern::sim

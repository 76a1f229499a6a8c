#pragma once

#include <map>
#include <string>

#include "core/platform/snmp_manager.h"

namespace talvern {

// The MIB store on net-snmp's MIB parser. net-snmp keeps one MIB tree per
// process, so every store of a process sees the same modules.
class NetSnmpMibStore : public MibStore {
public:
    // `mib_folder` holds the MIB files whose modules others import.
    explicit NetSnmpMibStore(const std::string& mib_folder);

    // False when the file cannot be read.
    bool load_mib(const std::string& path) override;
    // Dotted numbers without a leading dot, e.g. "1.3.6.1.4.1.32473.1.1.1.4".
    std::string object_identifier(const std::string& name) const override;

private:
    // Names looked up since the last load: the polling cycle asks for the
    // same few hundred times a pass.
    mutable std::map<std::string, std::string> identifiers_;
};

}  // namespace talvern

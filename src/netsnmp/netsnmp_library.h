#pragma once

#include <string>

namespace talvern {

// Prepares net-snmp for a manager, once per process: it reads no
// configuration and persists nothing, loads no MIB by itself, and takes MIB
// modules that our files import from `mib_folder` only. Later calls do
// nothing. A process that uses this must not run net-snmp's agent as well.
void prepare_netsnmp(const std::string& mib_folder);

}  // namespace talvern

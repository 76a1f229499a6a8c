#include "netsnmp/netsnmp_library.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>

namespace talvern {

void prepare_netsnmp(const std::string& mib_folder) {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    for (const int flag :
         {NETSNMP_DS_LIB_DONT_READ_CONFIGS, NETSNMP_DS_LIB_DONT_PERSIST_STATE, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD,
          NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES})
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, flag, 1);
    // The library creates a folder for certificate indexes in its persistent
    // directory even when it persists nothing: give it one where nothing can
    // be created.
    set_persistent_directory("/dev/null");
    set_configuration_directory(mib_folder.c_str());
    setenv("MIBS", "", 1);
    // No folder is scanned for modules: the console loads its four MIB files
    // one by one, in import order. A scan of the program folder would read
    // whatever else lies there, a serial line or a pipe included, and block.
    netsnmp_set_mib_directory("/dev/null");
    init_snmp("talvern-gui");
}

}  // namespace talvern

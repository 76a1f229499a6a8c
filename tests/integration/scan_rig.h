#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/console/console.h"
#include "integration/real_time_console.h"
#include "netsnmp/netsnmp_mib_store.h"
#include "netsnmp/netsnmp_scanner.h"
#include "support/bin_dir.h"

namespace talvern::testing {

// A program folder of its own with the four MIB files and an IPset.INI.
inline std::filesystem::path scan_folder(const std::string& tag, const std::string& ipset) {
    const auto folder = std::filesystem::temp_directory_path() / ("talvern-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* mib : {"SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"})
        std::filesystem::copy_file(bin_dir() / mib, folder / mib, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "IPset.INI") << ipset;
    return folder;
}

// The console's core on the real Qt loop and serial port, with the net-snmp
// scanner and MIB store for the auto-scan.
struct ScanRig {
    ScanRig(const std::filesystem::path& program_folder, int snmp_port)
        : rt(program_folder), mibs(program_folder.string()), scanner(program_folder.string(), snmp_port) {}
    ~ScanRig() { std::filesystem::remove_all(rt.folder); }

    Platform platform() {
        return Platform{rt.loop, rt.serial,  rt.snmp,    scanner,           mibs,
                        rt.host, rt.profile, rt.windows, rt.folder.string()};
    }

    RealTimeConsole rt;
    NetSnmpMibStore mibs;
    NetSnmpScanner scanner;
};

}  // namespace talvern::testing

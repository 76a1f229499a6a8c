#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/console/console.h"
#include "core/platform/ini_profile.h"
#include "sim/snmp/hub_mib_store.h"
#include "sim/snmp/in_process_scanner.h"
#include "sim/snmp/in_process_snmp.h"
#include "sim/virtual/recording_log.h"
#include "sim/virtual/scripted_operator.h"
#include "sim/virtual/unreachable_snmp.h"
#include "sim/virtual/virtual_event_loop.h"
#include "sim/virtual/virtual_serial_port.h"

namespace talvern::sim {

// Every seam of a console in virtual time, and the console on top. The
// program folder is a fresh temporary folder.
struct VirtualPlatform {
    explicit VirtualPlatform(double start_of_day = 12 * 3600.0);
    ~VirtualPlatform();
    VirtualPlatform(const VirtualPlatform&) = delete;
    VirtualPlatform& operator=(const VirtualPlatform&) = delete;

    VirtualEventLoop loop;
    VirtualSerialPort serial{loop};
    UnreachableSnmp snmp{loop};
    InProcessSnmp agents{loop};  // the agents the auto-scan finds; none at first
    InProcessScanner scanner{loop, agents};
    HubMibStore mibs;
    ScriptedOperator host{loop};
    IniProfile profile;
    ScriptedWindows windows;
    RecordingLog log;  // every category off
    std::filesystem::path folder;

    Platform platform();
};

}  // namespace talvern::sim

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/device/hub_model.h"
#include "sim/serial/hub_responder.h"

namespace talvern::sim {

// One powered device of the plant: a 0-based port and the device on it.
struct PlantEntry {
    int port;
    PoweredDevice device;
};

// Everything the krv-hubsim command line sets.
struct HubsimOptions {
    std::string serial_link;  // path of the symbolic link to the pseudo-terminal; empty: no serial line
    std::optional<std::string> snmp_address;
    int snmp_port = 161;
    std::string read_community = "public";
    std::string set_community = "private";
    int snmp_delay_ms = 0;
    bool snmp_mute = false;
    bool pacing = true;
    std::string trace;  // file, "-" for standard output, empty for none
    HubIdentity identity;
    std::vector<PlantEntry> plant;
    ResponderOptions responder;
};

struct ParsedOptions {
    HubsimOptions options;
    bool help = false;
    bool version = false;
    std::string error;  // not empty: the command line is refused, with this reason
};

// Reads the arguments after the program name.
ParsedOptions parse_hubsim_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string hubsim_usage();

}  // namespace talvern::sim

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/program/hubsim_options.h"

namespace talvern::sim {

// Reads a list of devices "PORT:CLASS[:MILLIWATTS],..." with 1-based ports,
// or "none"; nullopt when the list is malformed or names a port the hub
// does not have.
std::optional<std::vector<PlantEntry>> parse_plant(const std::string& list, int port_count);

// Typical power drawn by a device of each class, in milliwatts.
std::uint16_t typical_draw_mw(int pd_class);

// A random plant: about half the ports get a device of a random class and draw.
std::vector<PlantEntry> random_plant(std::uint32_t seed, int port_count);

// The plant used when the command line names none.
std::vector<PlantEntry> default_plant(int port_count);

}  // namespace talvern::sim

#pragma once

#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"

namespace talvern::testing {

// A wired console on every seam of the virtual platform, in virtual time.
struct VirtualConsole {
    explicit VirtualConsole(double start_of_day = 12 * 3600.0) : rig(start_of_day) {}

    sim::VirtualPlatform rig;
    WiredConsole console{rig.platform()};
};

}  // namespace talvern::testing

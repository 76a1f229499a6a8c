#pragma once

#include "core/app/wiring.h"
#include "core/console/console.h"

namespace talvern::testing {

// A console wired as the programs wire theirs, on the platform it is given.
class WiredConsole : public Console {
public:
    explicit WiredConsole(const Platform& platform) : Console(platform) { wire_console(*this); }
};

}  // namespace talvern::testing

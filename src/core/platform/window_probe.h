#pragma once

#include <string>

namespace talvern {

// Looks for a top-level window of another program.
class WindowProbe {
public:
    virtual ~WindowProbe() = default;
    virtual bool window_exists(const std::string& exact_title) const = 0;
};

}  // namespace talvern

#pragma once

#include <string>

#include "core/platform/window_probe.h"

namespace talvern::qt {

// Looks for a top-level window by its exact title on an X11 display. With
// no display to reach there are no windows.
class X11WindowProbe : public WindowProbe {
public:
    // `display` names the X display; empty means $DISPLAY.
    explicit X11WindowProbe(std::string display = "") : display_(std::move(display)) {}
    bool window_exists(const std::string& exact_title) const override;

private:
    std::string display_;
};

}  // namespace talvern::qt

#pragma once

#include <string>

namespace talvern {

class Console;

// What the status line at the foot of the main window says about the link:
// which link is in use, how long ago the hub last gave a good reply, and the
// checksum errors so far. It is a warning when nothing good has arrived for
// longer than one poll, or the link is not open.
struct LinkStatus {
    std::string text;  // UTF-8
    bool warning = false;
};

LinkStatus link_status(const Console& console);

}  // namespace talvern

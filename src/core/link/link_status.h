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

// The unit's total power beside it, with the hub's budget where the hub
// reports one (a limit of 0 is none): "Total power 61.2 W of 370 W". A total
// older than two polls says how old it is (the SNMP cycle reads the system
// objects once a link). Empty while no total was read on the link in use.
std::string power_status(const Console& console);

// A recording in progress, by the file's name: "● REC readings.csv"; empty
// while none runs.
std::string recording_status(const Console& console);

}  // namespace talvern

#pragma once

#include <array>
#include <string>

#include "core/history/power_history.h"

namespace talvern {

class CtlSession;

// The exit codes of a monitoring plugin.
enum CheckStatus { checkOk = 0, checkWarning = 1, checkCritical = 2, checkUnknown = 3 };

struct CheckOutcome {
    CheckStatus status = checkUnknown;
    std::string line;  // "TALVERN OK - ... | perfdata", without a line break
};

// Judges one reading: consumption at `warn` or `crit` of the budget or over
// it, and any enabled port in fault. A disabled or empty port never alerts;
// a budget of 0 (not reported) raises no ratio alert.
CheckOutcome judge_reading(const PowerReading& reading, const std::array<bool, portCount>& enabled, double warn,
                           double crit);

// check: links, judges the first reading, prints the status line; returns
// the plugin's exit code. A hub that does not answer is critical.
int ctl_check(CtlSession& session);

}  // namespace talvern

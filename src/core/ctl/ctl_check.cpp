/*
 * Turns one power reading into a monitoring plugin's status line and exit code. judge_reading
 * finds enabled ports in fault and compares consumption with the budget against the warn and crit
 * fractions. ctl_check settles those fractions, reads the enables from the window and judges the
 * current history entry.
 */
#include "core/ctl/ctl_check.h"

#include <algorithm>
#include <cstdio>

#include "core/console/console.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/port_list.h"

namespace talvern {

namespace {

constexpr double defaultWarn = 0.8;
constexpr double defaultCrit = 0.9;
// Indexed by CheckStatus, whose values run from 0 to 3.
constexpr std::array<const char*, 4> statusNames{"OK", "WARNING", "CRITICAL", "UNKNOWN"};

std::string number(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

CheckOutcome judge_reading(const PowerReading& reading, const std::array<bool, portCount>& enabled, double warn,
                           double crit) {
    std::vector<int> faults;
    for (std::size_t p = 0; p < portCount; ++p)
        if (enabled[p] && port_state(reading.ports[p].mode) == PortState::error)
            faults.push_back(static_cast<int>(p) + 1);
    // total_dw is in tenths of a watt: 1234 gives 123.4 W, and with a 150 W limit the ratio is
    // 0.823, a warning under the defaults 0.8 and 0.9.
    const double watts = reading.total_dw / 10.0;
    const bool budget_known = reading.limit_w > 0;
    const double ratio = budget_known ? watts / reading.limit_w : 0;
    CheckStatus status = checkOk;
    // A fault makes the result critical whatever the ratio.
    if (!faults.empty() || (budget_known && ratio >= crit))
        status = checkCritical;
    else if (budget_known && ratio >= warn)
        status = checkWarning;

    std::string text = "TALVERN " + std::string(statusNames[status]) + " - " + number(watts, "%.1f") + " W";
    text += budget_known ? " of " + std::to_string(reading.limit_w) + " W (" + number(100 * ratio, "%.0f") + " %)"
                         : ", budget not reported";
    text += faults.empty()
                ? ", no port in fault"
                : ", port" + std::string(faults.size() > 1 ? "s " : " ") + port_list_text(faults) + " in fault";
    // Perfdata follows the bar as label=value;warn;crit;min, with only the ratio carrying
    // thresholds.
    text += " | consumption=" + number(watts, "%.1f") + "W;;;0";
    if (budget_known) {
        text += " budget=" + std::to_string(reading.limit_w) + "W;;;0";
        text += " ratio=" + number(ratio, "%.3f") + ";" + number(warn, "%g") + ";" + number(crit, "%g") + ";0";
    }
    text += " faults=" + std::to_string(faults.size()) + ";;0;0;" + std::to_string(portCount);
    return {status, text};
}

int ctl_check(CtlSession& session) {
    const CtlRequest& r = session.request;
    // warn defaults to 0.8 but never above crit: crit 0.7 alone gives warn 0.7. crit is raised to
    // warn, so warn 0.95 alone gives crit 0.95.
    const double warn = r.warn.value_or(std::min(defaultWarn, r.crit.value_or(defaultCrit)));
    const double crit = std::max(r.crit.value_or(defaultCrit), warn);
    if (!session.link()) {
        session.io().out << "TALVERN CRITICAL - no readings from the hub at " << r.link << std::endl;
        return checkCritical;
    }
    std::array<bool, portCount> enabled{};
    // Enabled ports are taken from the window's check boxes, not from the reading.
    for (std::size_t p = 0; p < portCount; ++p) enabled[p] = session.console.main.PORT_SYS_MGMNT_2[p].checked();
    const CheckOutcome outcome = judge_reading(session.console.history.current(), enabled, warn, crit);
    session.io().out << outcome.line << std::endl;
    return outcome.status;
}

}  // namespace talvern

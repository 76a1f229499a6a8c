/*
 * Guards protected ports and power-cycles ports. ports_unprotected reads the Protect section of
 * the settings file and refuses any request that touches a listed port. cycle_ports switches the
 * ports off, waits the off time on the monotonic clock, then switches them on.
 */
#include "core/ctl/ctl_cycle.h"

#include "core/console/console.h"
#include "core/ctl/ctl_commands.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/port_list.h"
#include "core/platform/event_loop.h"
#include "core/platform/profile.h"

namespace talvern {

namespace {

constexpr double defaultOffSeconds = 5;

std::vector<int> every_port() {
    std::vector<int> ports;
    // Yields 1 to portCount, the numbering that protected_ports receives for explicit lists.
    for (int p = 1; p <= portCount; ++p) ports.push_back(p);
    return ports;
}

}  // namespace

bool ports_unprotected(CtlSession& session) {
    const CtlRequest& r = session.request;
    const Console& c = session.console;
    // Read with an empty default and at most 255 characters.
    const std::string listed = c.platform.profile.read(c.state.ipset_path, "Protect", "Ports", "", 255);
    // An "all" request is checked as every port from 1 to portCount.
    const std::vector<int> guarded = protected_ports(r.args[0] == "all" ? every_port() : r.ports, listed);
    if (guarded.empty()) return true;
    session.fail("port" + std::string(guarded.size() > 1 ? "s " : " ") + port_list_text(guarded) +
                 (guarded.size() > 1 ? " are" : " is") + " protected ([Protect] Ports= of " + c.state.ipset_path +
                 "); nothing was sent");
    return false;
}

bool cycle_ports(CtlSession& session) {
    const std::vector<int>& ports = session.request.ports;
    const double off_s = session.request.off_s.value_or(defaultOffSeconds);
    // If switching off fails, nothing is switched back on.
    if (!switch_ports(session, ports, false)) return false;
    session.io().err << "talvern-ctl: port " << port_list_text(ports) << " off; on again in " << off_s << " s"
                     << std::endl;
    const double start = session.console.loop.monotonic_seconds();
    // wait_until gives up with a message once its time has passed: a longer limit, and the time as the goal.
    if (!session.wait_until([&] { return session.elapsed(start) >= off_s; }, off_s + 60, "end of the off time"))
        return false;
    return switch_ports(session, ports, true);
}

}  // namespace talvern

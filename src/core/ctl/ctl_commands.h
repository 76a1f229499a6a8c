#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/state/operation.h"

namespace talvern {

class CtlSession;

// The commands of talvern-ctl on a linked console; each returns whether the
// hub did it, having told why not.
bool ctl_status(CtlSession& session);
bool ctl_port(CtlSession& session);
bool ctl_describe(CtlSession& session);
bool ctl_name(CtlSession& session);
bool ctl_unit_action(CtlSession& session);  // reset, save, defaults
bool ctl_refresh(CtlSession& session);
bool ctl_download(CtlSession& session);
bool ctl_watch(CtlSession& session);

// Starts an operation on the hub and waits for its outcome: at once on the
// serial line, once the polling cycle has carried it out over SNMP. Nothing
// when the wait ended first; every failure is told.
std::optional<Outcome> run_hub_operation(CtlSession& session, const std::function<void(OperationReport)>& start);
std::optional<Outcome> await_port_control(CtlSession& session);
std::optional<Outcome> await_port_description(CtlSession& session, int port, const std::string& text);  // port 0 to 23
std::optional<Outcome> await_system_name(CtlSession& session, const std::string& text);
// Whether the operation was done; told why not.
bool operation_done(CtlSession& session, const std::optional<Outcome>& outcome);
// Whether a change went out to the hub, taken or not: the settings read back
// afterwards tell whether the hub took it. Told why not.
bool change_sent(CtlSession& session, const std::optional<Outcome>& outcome);
// Switches the ports (1 to 24) with "Send Port Control" and reads the settings
// back; false (and told) when the hub does not show every one switched.
bool switch_ports(CtlSession& session, const std::vector<int>& ports, bool on);

}  // namespace talvern

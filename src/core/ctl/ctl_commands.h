#pragma once

#include <string>
#include <vector>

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

// On the SNMP link, waits until the action an operator command queued is carried out.
bool await_snmp_action(CtlSession& session);
// Answers the next description or name dialog with "Edit", `text`, "Save".
void answer_text_dialogs(CtlSession& session, const std::string& text);
// Switches the ports (1 to 24) with "Send Port Control" and reads the settings
// back; false (and told) when the hub does not show every one switched.
bool switch_ports(CtlSession& session, const std::vector<int>& ports, bool on);

}  // namespace talvern

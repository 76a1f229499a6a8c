#pragma once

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

}  // namespace talvern

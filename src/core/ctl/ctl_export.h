#pragma once

namespace talvern {

class CtlSession;

// export: keeps the link to the hub and hands a snapshot of its readings to
// the session's snapshot sink after every read sweep, until interrupted. A
// hub that does not answer, at the start or later, is asked again every few
// seconds; meanwhile the snapshot says it is down.
bool ctl_export(CtlSession& session);

}  // namespace talvern

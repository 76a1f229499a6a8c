#pragma once

namespace talvern {

class CtlSession;

// The auto-scan of the link dialog, of COM1 to COM16, of the settings file's
// IP ranges or of one IP range;
// prints the hubs found, one a line. False when none answered.
bool ctl_scan(CtlSession& session);

}  // namespace talvern

#pragma once

namespace talvern {

class CtlSession;

// False (and told) when a port the command would switch off is listed in
// "[Protect] Ports=" of the settings file; nothing is sent then.
bool ports_unprotected(CtlSession& session);
// port LIST cycle: the ports off, --off seconds (5 by default), on again,
// each step read back from the hub.
bool cycle_ports(CtlSession& session);

}  // namespace talvern

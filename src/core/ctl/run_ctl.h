#pragma once

#include "core/ctl/ctl_request.h"

namespace talvern {

class Console;
class CtlHost;
struct CtlIo;

// Runs one talvern-ctl command on a console that has not started yet, and
// ends the console (the serial port closes). Returns the exit code.
int run_ctl(Console& console, CtlHost& host, const CtlRequest& request, CtlIo& io);

}  // namespace talvern

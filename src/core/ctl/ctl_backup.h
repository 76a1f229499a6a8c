#pragma once

#include <string>

namespace talvern {

class CtlSession;
struct CtlRequest;

// What is wrong with the file a command names, before any link is made:
// a backup that does not read, a folder that is not there, a firmware file
// that cannot be opened. "" when nothing is.
std::string file_problem(const CtlRequest& request);

// backup FILE: the hub's settings, written whole or not at all.
bool ctl_backup(CtlSession& session);
// restore FILE: the settings of a backup written through the window's
// commands, then read back.
bool ctl_restore(CtlSession& session);

}  // namespace talvern

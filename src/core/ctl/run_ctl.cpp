/*
 * Runs one talvern-ctl request from start to exit code. Help and the file problems are handled
 * before a CtlSession exists, so the console is not touched for them. "check", "scan" and "export"
 * run on the session directly, and every other command goes through run_linked, which links to the
 * hub first. After a session has been made, end_program is called on every path before returning.
 */
#include "core/ctl/run_ctl.h"

#include <map>
#include <string>

#include "core/console/console.h"
#include "core/ctl/ctl_backup.h"
#include "core/ctl/ctl_check.h"
#include "core/ctl/ctl_commands.h"
#include "core/ctl/ctl_export.h"
#include "core/ctl/ctl_scan.h"
#include "core/ctl/ctl_session.h"

namespace talvern {

namespace {

bool run_linked(CtlSession& session) {
    // Built once, on the first call. "reset", "save" and "defaults" share ctl_unit_action.
    static const std::map<std::string, bool (*)(CtlSession&)> commands{
        {"status", ctl_status},     {"port", ctl_port},        {"describe", ctl_describe},    {"name", ctl_name},
        {"reset", ctl_unit_action}, {"save", ctl_unit_action}, {"defaults", ctl_unit_action}, {"refresh", ctl_refresh},
        {"download", ctl_download}, {"watch", ctl_watch},      {"backup", ctl_backup},        {"restore", ctl_restore}};
    const auto command = commands.find(session.request.command);
    // An unknown name fails without linking. A failed link stops before the command runs. Either
    // way the exit code is ctlFailed.
    return command != commands.end() && session.link() && command->second(session);
}

}  // namespace

int run_ctl(Console& console, CtlHost& host, const CtlRequest& request, CtlIo& io) {
    if (request.help || request.command == "help") {
        // "--help" names the command itself; "help X" names its first argument; a bare "help"
        // passes "" for the general usage.
        io.out << ctl_usage(request.help ? request.command : request.args.empty() ? "" : request.args[0]);
        return ctlDone;
    }
    // A problem with the files ends with ctlUsage before any session is made.
    if (const std::string problem = file_problem(request); !problem.empty()) {
        io.err << "talvern-ctl: " << io.convert(problem) << std::endl;
        return ctlUsage;
    }
    CtlSession session(console, host, io, request);
    // check chooses its own exit status instead of the done/failed pair.
    if (request.command == "check") {
        const int status = ctl_check(session);
        console.end_program();
        return status;
    }
    const bool done = request.command == "scan"     ? ctl_scan(session)
                      : request.command == "export" ? ctl_export(session)
                                                    : run_linked(session);
    console.end_program();
    return done ? ctlDone : ctlFailed;
}

}  // namespace talvern

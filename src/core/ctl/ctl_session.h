#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "core/ctl/ctl_request.h"
#include "core/ctl/status_report.h"
#include "core/state/operation.h"

namespace talvern {

class Console;
class CtlHost;
class SnapshotSink;

// Where talvern-ctl prints, and what tells it to stop.
struct CtlIo {
    std::ostream& out;  // data
    std::ostream& err;  // messages and progress
    std::function<bool()> interrupted = [] { return false; };
    OutputText convert = [](const std::string& text) { return text; };
    SnapshotSink* snapshots = nullptr;  // export: where the readings are served from
};

// One run of talvern-ctl on a console: linking, waiting for the hub, and
// the failures, each told once on standard error.
class CtlSession {
public:
    CtlSession(Console& console, CtlHost& host, CtlIo& io, const CtlRequest& request);

    // Starts the console and links it to the hub of --link, then waits for
    // the first read sweep.
    bool link();
    // Runs the console's events until `done`; false (and told) when the
    // console stops, a question is refused, the run is interrupted or
    // `seconds` pass first (`waiting_for` says what did not come).
    bool wait_until(const std::function<bool()>& done, double seconds, const std::string& waiting_for);
    // Starts an operation with `start`, handing it a report that passes its
    // progress to `progress`, and waits for the outcome. The outcome is
    // returned once told, also when a question refused on the way ended the
    // wait; nothing when the wait ended first (told as by wait_until).
    std::optional<Outcome> run_operation(const std::function<void(OperationReport)>& start, double seconds,
                                         const std::string& waiting_for,
                                         std::function<void(int done, int total)> progress = {});
    // Waits for the readings of a read sweep (a serial sweep, an SNMP port pass) begun from now.
    bool await_readings(double seconds);
    // Has the hub's settings loaded into the window afresh, as at linking, and waits for them.
    bool reload_settings();
    // On the serial link: waits until no request is outstanding or pending.
    bool await_idle_link();
    // Seconds since `since`, a reading of the loop's monotonic clock.
    double elapsed(double since) const;

    // Tells `text` as the reason of the failure, once.
    void fail(const std::string& text);
    bool failed() const { return failed_; }
    bool interrupted() const { return io_.interrupted(); }
    bool serial() const;
    CtlIo& io() { return io_; }

    Console& console;
    CtlHost& host;
    const CtlRequest& request;

private:
    CtlIo& io_;
    bool failed_ = false;
};

}  // namespace talvern

#include <functional>

#include "core/console/console.h"
#include "core/ctl/ctl_commands.h"
#include "core/ctl/ctl_host.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/status_report.h"
#include "core/link/link_shortcut.h"
#include "core/link/supervision.h"
#include "core/platform/event_loop.h"
#include "core/recording/readings_csv.h"

namespace talvern {

namespace {

constexpr int loopTurnMs = 50;

// A CSV row that marks a gap in the readings or their return: the time, the
// link, no numbers, and `mark` as every port's status.
std::string csv_mark_row(const WallTime& time, const std::string& link, const std::string& mark) {
    std::string row = iso8601_local(time) + "," + link + ",";
    for (std::size_t p = 0; p < portCount; ++p) row += ",,,," + mark;
    return row;
}

}  // namespace

bool ctl_watch(CtlSession& session) {
    Console& c = session.console;
    CtlIo& io = session.io();
    const CtlRequest& r = session.request;
    const auto mark = [&](const std::string& text) {
        const WallTime now = c.loop.wall_time();
        io.out << (r.csv ? csv_mark_row(now, r.link, text) : iso8601_local(now) + " " + text) << "\n" << std::flush;
    };
    if (r.csv && !r.no_header) io.out << readings_csv_header() << "\n" << std::flush;
    double last_line = -1;
    bool lost = false;
    const int id = c.history.subscribe([&](const PowerSample& sample) {
        if (lost) {
            lost = false;
            mark("Link back");
        }
        const double now = sample.time.epoch_seconds;
        if (last_line >= 0 && now - last_line < r.interval_s) return;
        last_line = now;
        io.out << (r.csv ? readings_csv_row(sample, r.link) + "\n" : watch_line(sample)) << std::flush;
    });
    // Nobody is there to press "Continue" on the disconnect window: the watch
    // continues as it does, so the link is asked again every few seconds
    // until the hub answers.
    std::function<void()> press_continue = [&] {
        if (!lost) {
            lost = true;
            mark("Link lost");
            io.err << "talvern-ctl: the hub does not answer; asking again every few seconds" << std::endl;
        }
        session.host.answer_form("DisConnectDialog", press_continue);
        // After a lost SNMP link the console asks for the link again.
        session.host.answer_form("SelectLink", [&c, &r] { choose_agent_and_link(c, r.link); });
        on_disconnect_continue(c);
    };
    session.host.answer_form("DisConnectDialog", press_continue);
    // An interrupt is the way a watch ends.
    while (!session.interrupted() && session.host.refusal().empty() && !c.ended()) c.loop.process_events(loopTurnMs);
    c.history.unsubscribe(id);
    if (session.host.refusal().empty() && !c.ended()) return true;
    session.fail(session.host.refusal().empty() ? "the console ended" : "");
    return false;
}

}  // namespace talvern

/*
 * Runs the link dialog's auto-scan from the command line. The answer registered for the SelectLink
 * form sets the link type and ranges, runs the scan, prints each hub in the dialog's list and ends
 * the console; load_main_window is what shows that dialog. The count of hubs, written by the
 * answer into a local, decides success.
 */
#include "core/ctl/ctl_scan.h"

#include <algorithm>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/ctl/ctl_host.h"
#include "core/ctl/ctl_session.h"
#include "core/link/auto_scan.h"
#include "core/link/ip_address_dialog.h"
#include "core/link/scan_ranges.h"
#include "core/link/select_link.h"

namespace talvern {

namespace {

// "10.0.0.1-254" as the only range of the scan; the others are emptied.
void set_only_range(Console& console, const std::string& range) {
    const std::size_t dash = range.find('-');
    const std::string first = range.substr(0, dash);
    const std::string last = range.substr(dash + 1);
    // Every other range slot is emptied so that only this range is scanned.
    std::fill(console.state.scan_ranges.begin(), console.state.scan_ranges.end(), "");
    split_scan_range(console, 0, first + "." + last + ".");
}

}  // namespace

bool ctl_scan(CtlSession& session) {
    Console* c = &session.console;
    const CtlRequest& r = session.request;
    CtlIo& io = session.io();
    int found = 0;
    // The answer captures locals by reference; it runs inside load_main_window below, while they
    // are alive.
    session.host.answer_form("SelectLink", [c, &r, &io, &found] {
        // With --ini the ranges and communities are read again from that file before the scan.
        if (!r.ini.empty()) {
            c->state.ipset_path = r.ini;
            read_scan_ranges(*c);
            read_communities(*c);
        }
        const bool serial = r.args[0] == "serial";
        set_connection_type(*c, serial ? LinkType::serial : LinkType::snmp);
        // "ip" scans every range of the settings file at once, as the dialog's Auto Scan does.
        if (!serial && r.args[0] != "ip") set_only_range(*c, r.args[0]);
        on_auto_scan_click(*c);
        const ListBox& hubs = c->select_link.LinkList1;
        for (const std::string& hub : hubs.items()) io.out << io.convert(hub) << "\n";
        io.out << std::flush;
        found = hubs.list_count();
        // Ending the console lets load_main_window return once the list is printed.
        if (!c->ended()) c->end_program();
    });
    load_main_window(*c);
    if (!session.host.refusal().empty() || session.interrupted()) {
        // A refusal has already been told by the host, hence the empty text.
        session.fail(session.interrupted() ? "interrupted" : "");
        return false;
    }
    if (found == 0) session.fail("no hub answered the scan");
    return found > 0;
}

}  // namespace talvern

/*
 * Carries out talvern-ctl commands on a linked console by driving the same form handlers the
 * operator uses, then reading the hub back to confirm. run_hub_operation starts an operation
 * through a callback and waits for its Outcome within a time limit. operation_done accepts only
 * done. change_sent accepts anything but a cancellation and leaves the check to the reload. The
 * port, name and description commands compare the reloaded window with the request; download
 * reports progress and explains a cancellation.
 */
#include "core/ctl/ctl_commands.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/console/console.h"
#include "core/ctl/ctl_cycle.h"
#include "core/ctl/ctl_host.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/status_report.h"
#include "core/download/download_commands.h"
#include "core/download/srec_check.h"
#include "core/panels/port_panel.h"
#include "core/panels/system_panel.h"
#include "core/platform/event_loop.h"

namespace talvern {

namespace {

constexpr double actionSeconds = 60;
// A download sends one line per exchange; a large image takes minutes.
constexpr double downloadSeconds = 1800;
// ctl_refresh uses this both for the countdown and for the readings.
constexpr double readingsSeconds = 30;

// Sets a check box through its click handler, also when it holds the value already.
void set_box_with_handler(CheckBox& box, bool checked) {
    // When the box already shows the wanted value, it is first set to the opposite, so the second
    // set_value is a change.
    if (box.checked() == checked) box.set_value(checked ? vbUnchecked : vbChecked);
    box.set_value(checked ? vbChecked : vbUnchecked);
}

bool same_text(const std::string& shown, const std::string& wanted) {
    // Both sides go through trimmed_hub_text, so padding the hub adds does not count as a
    // difference.
    return trimmed_hub_text(shown) == trimmed_hub_text(wanted);
}

}  // namespace

std::optional<Outcome> run_hub_operation(CtlSession& session, const std::function<void(OperationReport)>& start) {
    std::optional<Outcome> outcome =
        session.run_operation(start, actionSeconds, session.serial() ? "end of the command" : "end of the SNMP action");
    // The agent refuses every set without the community it was given.
    if ((!outcome || outcome->kind != OutcomeKind::done) && !session.serial() &&
        session.console.state.set_community.empty())
        session.io().err << "talvern-ctl: the settings file names no set community ([Community] Set=...)" << std::endl;
    return outcome;
}

bool operation_done(CtlSession& session, const std::optional<Outcome>& outcome) {
    if (!outcome) return false;
    if (outcome->kind == OutcomeKind::done) return true;
    session.fail(outcome->reason);
    return false;
}

bool change_sent(CtlSession& session, const std::optional<Outcome>& outcome) {
    if (!outcome) return false;
    // A refused or unanswered change still counts as sent; the reload afterwards decides whether
    // it took.
    if (outcome->kind != OutcomeKind::cancelled) return true;
    session.fail(outcome->reason);
    return false;
}

std::optional<Outcome> await_port_control(CtlSession& session) {
    return run_hub_operation(
        session, [&session](OperationReport report) { send_port_control(session.console, std::move(report)); });
}

std::optional<Outcome> await_port_description(CtlSession& session, int port, const std::string& text) {
    return run_hub_operation(session, [&session, port, &text](OperationReport report) {
        edit_port_description(session.console, port, std::move(report), text);
    });
}

std::optional<Outcome> await_system_name(CtlSession& session, const std::string& text) {
    return run_hub_operation(session, [&session, &text](OperationReport report) {
        edit_system_name(session.console, std::move(report), text);
    });
}

bool switch_ports(CtlSession& session, const std::vector<int>& ports, bool on) {
    MainForm& form = session.console.main;
    for (const int port : ports)
        form.PORT_SYS_MGMNT_2[static_cast<std::size_t>(port - 1)].set_value(on ? vbChecked : vbUnchecked);
    // The boxes are compared only after a successful reload, when they hold the hub's values.
    if (!operation_done(session, await_port_control(session)) || !session.reload_settings()) return false;
    for (const int port : ports) {
        if (form.PORT_SYS_MGMNT_2[static_cast<std::size_t>(port - 1)].checked() != on) {
            session.fail("the hub shows port " + std::to_string(port) + (on ? " off" : " on") + " after the change");
            return false;
        }
    }
    return true;
}

bool ctl_status(CtlSession& session) {
    CtlIo& io = session.io();
    io.out << (session.request.json ? status_json(session.console, session.request.link, io.convert)
                                    : status_text(session.console, io.convert))
           << std::flush;
    return true;
}

bool ctl_port(CtlSession& session) {
    const CtlRequest& r = session.request;
    // A protected port is never switched off, alone or with the others.
    if (r.args[1] != "on" && !ports_unprotected(session)) return false;
    if (r.args[1] == "cycle") return cycle_ports(session);
    const bool on = r.args[1] == "on";
    // A list of ports switches each box; "all" goes through the master box.
    if (r.args[0] != "all") return switch_ports(session, r.ports, on);
    MainForm& form = session.console.main;
    set_box_with_handler(form.sel_24_ports_enable, on);
    if (!operation_done(session, await_port_control(session)) || !session.reload_settings()) return false;
    // Only the ports the hub reports are checked, capped at portCount.
    const int count = std::min(session.console.state.system_port_count, portCount);
    for (std::size_t p = 0; p < static_cast<std::size_t>(count); ++p) {
        if (form.PORT_SYS_MGMNT_2[p].checked() != on) {
            session.fail("the hub shows port " + std::to_string(p + 1) + (on ? " off" : " on") + " after the change");
            return false;
        }
    }
    return true;
}

bool ctl_describe(CtlSession& session) {
    // args[0] is the 1-based port number; from here on it is 0-based.
    const int port = std::stoi(session.request.args[0]) - 1;
    const std::string& text = session.request.args[1];
    if (!change_sent(session, await_port_description(session, port, text)) || !session.reload_settings()) return false;
    MainForm& form = session.console.main;
    if (same_text(form.Port_Description[static_cast<std::size_t>(port)].text(), text)) return true;
    session.fail("the hub shows the description of port " + std::to_string(port + 1) + " as \"" +
                 session.io().convert(trimmed_hub_text(form.Port_Description[static_cast<std::size_t>(port)].text())) +
                 "\"");
    return false;
}

bool ctl_name(CtlSession& session) {
    const std::string& text = session.request.args[0];
    if (!change_sent(session, await_system_name(session, text)) || !session.reload_settings()) return false;
    MainForm& form = session.console.main;
    if (same_text(form.System_Name.text(), text)) return true;
    session.fail("the hub shows its name as \"" + session.io().convert(trimmed_hub_text(form.System_Name.text())) +
                 "\"");
    return false;
}

bool ctl_unit_action(CtlSession& session) {
    const std::string& command = session.request.command;
    if (!session.await_idle_link()) return false;
    // Any command other than reset or defaults runs save_to_flash.
    void (*const action)(Console&, OperationReport) = command == "reset"      ? reset_unit
                                                      : command == "defaults" ? restore_factory_defaults
                                                                              : save_to_flash;
    const std::optional<Outcome> outcome = run_hub_operation(
        session, [&session, action](OperationReport report) { action(session.console, std::move(report)); });
    // The hub restarts after a reset and after the defaults: it is back once it answers a sweep.
    return operation_done(session, outcome) && session.reload_settings();
}

bool ctl_refresh(CtlSession& session) {
    Console& c = session.console;
    if (!session.await_idle_link()) return false;
    // Starts the same update as the window's button.
    on_update_system_click(c);
    // On the SNMP link the countdown window runs first; the passes start again when it closes.
    if (!session.wait_until([&c] { return !c.waiting.visible(); }, readingsSeconds, "end of the countdown"))
        return false;
    return session.await_readings(readingsSeconds);
}

bool ctl_download(CtlSession& session) {
    const CtlRequest& r = session.request;
    const std::string& file = r.args[0];
    // A download the hub restarts (it asks for programming) asks for the file again.
    session.host.file = file;
    if (!session.await_idle_link()) return false;
    // shown_percent starts at -1, and -1/10 is 0 in integer division, so nothing prints before 10
    // %; after that one line prints per new tens digit.
    int shown_percent = -1;
    const auto progress = [&session, &shown_percent](int line, int count) {
        if (count <= 0) return;
        // 100LL keeps 100 * line from overflowing int.
        const int percent = static_cast<int>(100LL * line / count);
        if (percent / 10 == shown_percent / 10) return;
        shown_percent = percent;
        // Capped at 100 in case the line passes the count.
        session.io().err << "talvern-ctl: download " << std::min(percent, 100) << " % (line " << line << " of " << count
                         << ")" << std::endl;
    };
    const std::optional<Outcome> outcome = session.run_operation(
        [&session, &file, &r](OperationReport report) {
            download_firmware(session.console, std::move(report), DownloadAnswers{file, r.force});
        },
        downloadSeconds, "end of the download", progress);
    if (!outcome) return false;
    switch (outcome->kind) {
        case OutcomeKind::done:
            session.io().err << "talvern-ctl: download done; the hub runs the new firmware" << std::endl;
            return true;
        case OutcomeKind::cancelled:
            // Without --force only the file's check stops a download before it starts.
            if (!r.force && !check_srec_file(file).good())
                session.io().err
                    << "talvern-ctl: the file fails the check and nothing was sent; --force sends it anyway"
                    << std::endl;
            session.fail("");  // the console has told why
            return false;
        case OutcomeKind::refused:
        // These fall through to the general failure below.
        case OutcomeKind::no_answer: break;
    }
    session.fail("the download did not finish");
    return false;
}

}  // namespace talvern

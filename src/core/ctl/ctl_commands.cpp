#include "core/ctl/ctl_commands.h"

#include <algorithm>
#include <string>

#include "core/console/console.h"
#include "core/ctl/ctl_cycle.h"
#include "core/ctl/ctl_host.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/status_report.h"
#include "core/download/download_states.h"
#include "core/platform/event_loop.h"

namespace talvern {

namespace {

constexpr double actionSeconds = 60;
// A download sends one line per exchange; a large image takes minutes.
constexpr double downloadSeconds = 1800;
constexpr double readingsSeconds = 30;

// Sets a check box through its click handler, also when it holds the value already.
void set_box_with_handler(CheckBox& box, bool checked) {
    if (box.checked() == checked) box.set_value(checked ? vbUnchecked : vbChecked);
    box.set_value(checked ? vbChecked : vbUnchecked);
}

bool same_text(const std::string& shown, const std::string& wanted) {
    return trimmed_hub_text(shown) == trimmed_hub_text(wanted);
}

}  // namespace

// On the SNMP link an operator command only queues an action; the polling
// cycle carries it out. Waits until it has.
bool await_snmp_action(CtlSession& session) {
    if (session.serial()) return true;
    const LinkState& s = session.console.state;
    if (session.wait_until([&s] { return !s.snmp_action_pending && !s.snmp_batch_active; }, actionSeconds,
                           "end of the SNMP action"))
        return true;
    // The agent refuses every set without the community it was given.
    if (s.set_community.empty())
        session.io().err << "talvern-ctl: the settings file names no set community ([Community] Set=...)" << std::endl;
    return false;
}

// The description and name dialogs of both links answered with `text`:
// "Edit" arms the dialog, the text is typed, "Save" takes it.
void answer_text_dialogs(CtlSession& session, const std::string& text) {
    Console& c = session.console;
    auto type_into = [text](TextBox& box, Button& button) {
        button.click();
        box.set_text(text);
        button.click();
    };
    session.host.answer_form("KeyInDialog",
                             [&c, type_into] { type_into(c.key_in_dialog.Text1, c.key_in_dialog.Command1); });
    session.host.answer_form("PortDialog", [&c, type_into] { type_into(c.port_dialog.Text1, c.port_dialog.Command1); });
}

bool switch_ports(CtlSession& session, const std::vector<int>& ports, bool on) {
    MainForm& form = session.console.main;
    for (const int port : ports)
        form.PORT_SYS_MGMNT_2[static_cast<std::size_t>(port - 1)].set_value(on ? vbChecked : vbUnchecked);
    form.TX_PRT_CTRL.click();
    if (!await_snmp_action(session) || !session.reload_settings()) return false;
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
    if (r.args[0] != "all") return switch_ports(session, r.ports, on);
    MainForm& form = session.console.main;
    set_box_with_handler(form.sel_24_ports_enable, on);
    form.TX_PRT_CTRL.click();
    if (!await_snmp_action(session) || !session.reload_settings()) return false;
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
    const int port = std::stoi(session.request.args[0]) - 1;
    const std::string& text = session.request.args[1];
    answer_text_dialogs(session, text);
    MainForm& form = session.console.main;
    form.Command1[static_cast<std::size_t>(port)].click();
    if (!await_snmp_action(session) || !session.reload_settings()) return false;
    if (same_text(form.Port_Description[static_cast<std::size_t>(port)].text(), text)) return true;
    session.fail("the hub shows the description of port " + std::to_string(port + 1) + " as \"" +
                 session.io().convert(trimmed_hub_text(form.Port_Description[static_cast<std::size_t>(port)].text())) +
                 "\"");
    return false;
}

bool ctl_name(CtlSession& session) {
    const std::string& text = session.request.args[0];
    answer_text_dialogs(session, text);
    MainForm& form = session.console.main;
    form.Command2.click();
    if (!await_snmp_action(session) || !session.reload_settings()) return false;
    if (same_text(form.System_Name.text(), text)) return true;
    session.fail("the hub shows its name as \"" + session.io().convert(trimmed_hub_text(form.System_Name.text())) +
                 "\"");
    return false;
}

bool ctl_unit_action(CtlSession& session) {
    MainForm& form = session.console.main;
    const std::string& command = session.request.command;
    if (!session.await_idle_link()) return false;
    Button& button = command == "reset"      ? form.TX_SYS_CTRL
                     : command == "defaults" ? form.Restore_Default_Button
                                             : form.Flash_Button;
    button.click();
    // The hub restarts after a reset and after the defaults: it is back once it answers a sweep.
    return await_snmp_action(session) && session.reload_settings();
}

bool ctl_refresh(CtlSession& session) {
    Console& c = session.console;
    if (!session.await_idle_link()) return false;
    c.main.Update_All.click();
    // On the SNMP link the countdown window runs first; the passes start again when it closes.
    if (!session.wait_until([&c] { return !c.waiting.visible(); }, readingsSeconds, "end of the countdown"))
        return false;
    return session.await_readings(readingsSeconds);
}

bool ctl_download(CtlSession& session) {
    Console& c = session.console;
    LinkState& state = c.state;
    session.host.file = session.request.args[0];
    if (session.request.force) session.host.yes_to = "Send the file anyway";
    // A message while the hub restarts after the reset tells a failure.
    bool failed_after_reset = false;
    const auto print = session.host.on_message;
    session.host.on_message = [&state, &failed_after_reset, print](const std::string& text) {
        if (state.download_state == RST_SENT) failed_after_reset = true;
        print(text);
    };
    if (!session.await_idle_link()) return false;
    c.main.sw_download_button.click();
    int shown_percent = -1;
    const bool ended = session.wait_until(
        [&] {
            if (state.srec_line_count > 0 && state.download_mode) {
                const int percent =
                    static_cast<int>(100LL * std::max(state.srec_line_number - 1, 0) / state.srec_line_count);
                if (percent / 10 != shown_percent / 10) {
                    shown_percent = percent;
                    session.io().err << "talvern-ctl: download " << std::min(percent, 100) << " % (line "
                                     << std::max(state.srec_line_number - 1, 0) << " of " << state.srec_line_count
                                     << ")" << std::endl;
                }
            }
            return !state.download_mode;
        },
        downloadSeconds, "end of the download");
    if (!ended) {
        if (session.host.refusal().find("Send the file anyway") != std::string::npos)
            session.io().err << "talvern-ctl: the file fails the check and nothing was sent; --force sends it anyway"
                             << std::endl;
        return false;
    }
    if (state.download_state == RST_SENT && !failed_after_reset) {
        session.io().err << "talvern-ctl: download done; the hub runs the new firmware" << std::endl;
        return true;
    }
    session.fail("the download did not finish");
    return false;
}

}  // namespace talvern

/*
 * Carries out the operator's queued SNMP actions from inside the port pass, as SNMP sets built
 * with prepare_write and sent with send_write, each retried when its reply is missing or reports
 * an error. Unit actions (reset, factory defaults, saving the configuration) then show a timed
 * progress window and set the pass back to 0, so the next tick reads the system again. Port-enable
 * changes start a batch that stays active across passes. Each pass reports how many ports match
 * their boxes, and finish_snmp_actions either sends the all-ports set again or ends the batch once
 * every port matches.
 */
#include "core/snmp/snmp_actions.h"

#include <algorithm>
#include <array>

#include "core/auxiliary/command_lock.h"
#include "core/auxiliary/progress.h"
#include "core/console/console.h"
#include "core/link/link_trace.h"
#include "core/platform/event_loop.h"
#include "core/serial/scheduler.h"
#include "core/snmp/snmp_exchange.h"
#include "core/snmp/snmp_session_writer.h"
#include "core/state/link_constants.h"

namespace talvern {

namespace {

// Instance for the system-wide objects; port objects are addressed by the port number plus one.
constexpr int systemInstance = 0;
constexpr int writeTimeoutMs = 3000;
constexpr int unitActionTimeoutMs = 5000;

// Any code other than a reset or factory defaults selects the save object, including codes that
// are not unit actions.
const char* unitActionObject(SnmpAction code) {
    switch (code) {
        case SnmpAction::unit_reset: return "poeSystemActionHubReset";
        case SnmpAction::factory_defaults: return "poeSystemActionHubRestoreFactoryDefault";
        default: return "poeSystemActionHubSaveConfiguration";
    }
}

// The progress window's values, each reached after the wait before it (seconds).
struct ProgressStep {
    // A negative value ends the list before its fifth entry.
    int value;
    float wait_before;
};
using ProgressSteps = std::array<ProgressStep, 5>;

// A reset waits 2 + 4 + 4 = 10 s and stops at the -1 entry. Factory defaults wait 3 + 3 + 4 = 10
// s. A save uses all five entries, waiting 4 s and ending at 24.
const ProgressSteps& unitActionSteps(SnmpAction code) {
    static const ProgressSteps reset{{{5, 0}, {10, 2}, {18, 4}, {24, 4}, {-1, 0}}};
    static const ProgressSteps defaults{{{5, 0}, {10, 3}, {18, 3}, {24, 4}, {-1, 0}}};
    static const ProgressSteps save{{{5, 0}, {10, 1}, {15, 1}, {20, 1}, {24, 1}}};
    return code == SnmpAction::unit_reset ? reset : code == SnmpAction::factory_defaults ? defaults : save;
}

// Leaves no action queued, so the next port's service point does nothing.
void clear_action(LinkState& state) {
    SnmpSessionWriter session(state.snmp);
    session.set_action(SnmpAction::none);
    session.set_action_pending(false);
}

OperationKind unit_operation(SnmpAction code) {
    return code == SnmpAction::unit_reset         ? OperationKind::unit_reset
           : code == SnmpAction::factory_defaults ? OperationKind::factory_defaults
                                                  : OperationKind::flash_save;
}

// The outcome reported is that of the last send. A write with a non-zero error status is sent
// again, and if no reply has arrived after that, it is sent once more after a one-second wait.
void run_unit_action(Console& console, SnmpAction code) {
    LinkState& state = console.state;
    const OperationKind operation = unit_operation(code);
    const std::string what =
        prepare_write(console, unitActionObject(code), systemInstance, snmpInteger, "1", unitActionTimeoutMs);
    Outcome outcome = send_write(console, what);
    if (state.snmp.request().error_status != 0) outcome = send_write(console, what);
    if (!state.snmp.reply_arrived()) {
        wait_seconds(console, 1);
        outcome = send_write(console, what);
    }
    lock_controls(console);
    // The first step opens the progress window, and later steps only move it.
    bool shown = false;
    for (const ProgressStep& step : unitActionSteps(code)) {
        if (step.value < 0) break;
        if (step.wait_before > 0) wait_seconds(console, step.wait_before);
        if (!shown)
            show_progress(console, step.value);
        else
            set_progress(console, step.value);
        shown = true;
        console.operations.progress(operation, step.value, ProcessForm::progressMax);
    }
    hide_progress(console);
    unlock_controls(console);
    state.reload_settings_from_hub();
    // With the pass at 0, the next SnmpTimer tick runs a system pass and reads the hub again.
    SnmpSessionWriter(state.snmp).set_pass(0);
    clear_action(state);
    console.operations.finish(operation, outcome);
}

// Only a missing reply is retried here; a reply with an error status is not sent again.
void write_system_name(Console& console) {
    const std::string what = prepare_write(console, "poeSystemDescription", systemInstance, snmpText,
                                           console.main.System_Name.text(), writeTimeoutMs);
    Outcome outcome = send_write(console, what);
    if (!console.state.snmp.reply_arrived()) {
        wait_seconds(console, 1);
        outcome = send_write(console, what);
    }
    clear_action(console.state);
    wait_seconds(console, 0.5F);
    console.operations.finish(OperationKind::system_name, outcome);
}

void write_port_description(Console& console) {
    LinkState& state = console.state;
    const int port = state.snmp.description_port();
    // Refuses a port outside 0 to portCount - 1, naming it 1-based: an index of -1 reads "there is
    // no port 0".
    if (port < 0 || port >= portCount) {
        clear_action(state);
        console.operations.finish(OperationKind::port_description,
                                  Outcome::refused("there is no port " + std::to_string(port + 1)));
        return;
    }
    const std::string what =
        prepare_write(console, "poePortDescription", port + 1, snmpText,
                      console.main.Port_Description[static_cast<std::size_t>(port)].text(), writeTimeoutMs);
    Outcome outcome = send_write(console, what);
    // A single retry, one second later, covers both an error status and a missing reply.
    if (state.snmp.request().error_status != 0 || !state.snmp.reply_arrived()) {
        wait_seconds(console, 1);
        outcome = send_write(console, what);
    }
    console.loop.sleep_ms(500);
    clear_action(state);
    console.operations.finish(OperationKind::port_description, outcome);
}

// PrcessSystemAction: the unit actions and the text writes.
void run_system_action(Console& console) {
    const SnmpAction code = console.state.snmp.action();
    if (code == SnmpAction::port_description)
        write_port_description(console);
    else if (code == SnmpAction::system_name)
        write_system_name(console);
    else
        run_unit_action(console, code);
}

// Stops SnmpTimer while the batch writes run in this pass.
void hold_timer_for_batch(Console& console) {
    Timer& timer = console.main.SnmpTimer;
    timer.set_interval(snmpBatchHoldMs);
    timer.set_enabled(false);
}

// The state read from the hub must equal the box's value plus one: a box value of 1 matches a
// state of 2, the number that write_port_enable sends for a checked box.
bool port_matches(const Console& console, int port) {
    const auto p = static_cast<std::size_t>(port);
    return console.state.port_enable_state[p] == console.main.PORT_SYS_MGMNT_2[p].value() + 1;
}

// PrcessSystemAction03: the enable switch of the port just read, when it differs.
void write_port_enable(Console& console) {
    hold_timer_for_batch(console);
    const int port = console.state.snmp.port();
    if (port_matches(console, port)) return;
    const bool checked = console.main.PORT_SYS_MGMNT_2[static_cast<std::size_t>(port)].checked();
    const std::string what =
        prepare_write(console, "poePortPowerEnable", port + 1, snmpInteger, checked ? "2" : "1", writeTimeoutMs);
    send_write(console, what);
    if (!console.state.snmp.reply_arrived()) send_write(console, what);
}

// PrcessSystemAction04 and 05: every port on or off; the set goes out twice at least.
void write_all_ports(Console& console, bool enable) {
    LinkState& state = console.state;
    hold_timer_for_batch(console);
    const std::string what = prepare_write(console, "poeSystemAllPortPowerEnable", systemInstance, snmpInteger,
                                           enable ? "2" : "1", writeTimeoutMs);
    send_write(console, what);
    if (!state.snmp.reply_arrived()) {
        wait_seconds(console, 1);
        send_write(console, what);
    }
    console.platform.snmp.set_timeout_ms(writeTimeoutMs);
    SnmpSessionWriter(state.snmp).set_reply_arrived(false);
    send_write(console, what);
    if (!state.snmp.reply_arrived()) send_write(console, what);
}

// A next action of none keeps the current one. port_enables therefore stays queued for the
// following ports, while the all-ports actions become their batch codes, which serve_snmp_action
// ignores.
void start_batch(LinkState& state, SnmpAction next) {
    SnmpSessionWriter session(state.snmp);
    session.set_batch_active(true);
    if (next != SnmpAction::none) session.set_action(next);
}

}  // namespace

// Does nothing unless an action is pending. Codes outside the switch, including the batch codes,
// are left as they are for finish_snmp_actions.
void serve_snmp_action(Console& console) {
    LinkState& state = console.state;
    if (!state.snmp.action_pending()) return;
    switch (state.snmp.action()) {
        case SnmpAction::unit_reset:
        case SnmpAction::factory_defaults:
        case SnmpAction::save_configuration:
        case SnmpAction::system_name:
        case SnmpAction::port_description: run_system_action(console); break;
        case SnmpAction::port_enables:
            write_port_enable(console);
            start_batch(state, SnmpAction::none);
            break;
        case SnmpAction::enable_all:
            write_all_ports(console, true);
            start_batch(state, SnmpAction::enable_all_batch);
            break;
        case SnmpAction::disable_all:
            write_all_ports(console, false);
            start_batch(state, SnmpAction::disable_all_batch);
            break;
        default: break;
    }
}

// Counts matches over all portCount entries of the stored flags, so a port not read in this pass
// counts with its last recorded flag. For example, 5 matching ports set the progress to 5 of
// portCount.
void update_batch_progress(Console& console, int port) {
    LinkState& state = console.state;
    SnmpSessionWriter(state.snmp).set_port_match(static_cast<std::size_t>(port), port_matches(console, port));
    int matching = 0;
    for (std::size_t p = 0; p < portCount; ++p) matching += state.snmp.port_matches()[p] ? 1 : 0;
    set_progress(console, matching);
    console.operations.progress(OperationKind::port_control, matching, portCount);
}

void finish_snmp_actions(Console& console) {
    LinkState& state = console.state;
    // The agent switch takes effect after the pass: the pending address becomes current and the
    // pass is set to 0, so the next tick starts with a system pass on the new agent.
    if (state.snmp.action_pending() && state.snmp.action() == SnmpAction::agent_switch) {
        trace_link(console, LinkType::snmp, "closed");
        state.agent_address = state.pending_agent_address;
        trace_link(console, LinkType::snmp, "opened");
        SnmpSessionWriter session(state.snmp);
        session.set_pass(0);
        session.set_action_pending(false);
    }
    if (!state.snmp.batch_active()) return;
    bool all_match = true;
    // Only the ports the hub reports are checked, up to portCount.
    for (int p = 0; p < std::min(state.system_port_count, portCount); ++p)
        all_match = all_match && port_matches(console, p);
    // While any port differs, the batch stays active. An all-ports batch sends its set again,
    // while a port_enables batch waits for the next pass to write the differing ports.
    if (!all_match) {
        if (state.snmp.action() == SnmpAction::enable_all_batch) write_all_ports(console, true);
        if (state.snmp.action() == SnmpAction::disable_all_batch) write_all_ports(console, false);
        return;
    }
    SnmpSessionWriter session(state.snmp);
    session.set_batch_active(false);
    session.set_action_pending(false);
    unlock_controls(console);
    set_progress(console, 0);
    hide_progress(console);
    console.operations.finish(OperationKind::port_control, Outcome::done());
}

}  // namespace talvern

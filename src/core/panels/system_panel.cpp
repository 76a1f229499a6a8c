#include "core/panels/system_panel.h"

#include <charconv>
#include <utility>

#include "core/auxiliary/command_lock.h"
#include "core/auxiliary/countdown.h"
#include "core/auxiliary/progress.h"
#include "core/auxiliary/reset_gui.h"
#include "core/console/console.h"
#include "core/panels/description_edit.h"
#include "core/platform/serial_port.h"
#include "core/serial/requests.h"
#include "core/serial/scheduler.h"

namespace talvern {

namespace {

bool serial_link(const Console& console) { return console.state.connection_type != LinkType::snmp; }

void queue_snmp_action(Console& console, SnmpAction action) { console.state.snmp.queue(action); }

// Shows the progress window through its steps: a value, then a wait, and so
// on; each value is told to whoever started the operation too.
void run_progress(Console& console, OperationKind operation, std::initializer_list<std::pair<int, float>> steps) {
    lock_controls(console);
    bool first = true;
    for (const auto& [value, wait] : steps) {
        if (first)
            show_progress(console, value);
        else
            set_progress(console, value);
        console.operations.progress(operation, value, ProcessForm::progressMax);
        first = false;
        if (wait > 0) wait_seconds(console, wait);
    }
    hide_progress(console);
    unlock_controls(console);
}

// Sends what is pending on a freshly reopened port: the first request, then,
// half a second later, whatever its reply left pending. Nothing goes out on
// a port that would not open.
void send_after_reopen(Console& console) {
    if (!reopen_serial_port(console)) return;
    send_pending_requests(console);
    wait_seconds(console, 0.5F);
    send_pending_requests(console);
}

// The port count the operator typed; the last one stays, and the operator
// is told why, when the box is empty or its text is not a number.
void take_port_count(Console& console) {
    const std::string& text = console.main.SYS_PORT_CNT.text();
    const std::string kept = ", so the unit keeps " + std::to_string(console.state.system_port_count) + " ports.";
    if (text.empty()) return console.message("\"Ports In System\" is empty" + kept);
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size())
        return console.message("\"Ports In System\" holds \"" + text + "\", which does not parse as a number" + kept);
    console.state.system_port_count = count;
}

void unset_all_ports_and_legacy(Console& console) {
    console.main.sel_24_ports_enable.set_value(vbUnchecked);
    console.main.Detect_Legacy.set_value(vbUnchecked);
    console.main.SYSTEM_STATUS.set_caption("No Connection");
}

void system_reset_serial(Console& console) {
    LinkState& state = console.state;
    pause_link_watch(console);
    take_port_count(console);
    reset_hub_once(console);
    state.settings_reload_pending = true;
    mark_single_shot(console);
    ask_system_read(console);
    unset_all_ports_and_legacy(console);
    send_after_reopen(console);
    run_progress(console, OperationKind::unit_reset, {{5, 2.0F}, {10, 4.0F}, {18, 4.0F}, {24, 0.0F}});
    reset_gui(console);
}

void restore_defaults_serial(Console& console) {
    LinkState& state = console.state;
    pause_link_watch(console);
    write_flash(console, FlashWrite::factory_defaults);
    mark_single_shot(console);
    ask_system_read(console);
    state.reload_settings_from_hub();
    console.main.SYSTEM_STATUS.set_caption("Reset GUI");
    wait_seconds(console, 10.0F);
    send_after_reopen(console);
    resume_link_watch(console);
}

void flash_save_serial(Console& console) {
    pause_link_watch(console);
    wait_seconds(console, 1.0F);
    write_flash(console, FlashWrite::save_settings);
    mark_single_shot(console);
    run_progress(console, OperationKind::flash_save, {{5, 2.0F}, {10, 3.0F}, {18, 3.0F}, {24, 0.0F}});
    resume_link_watch(console);
}

Outcome edit_name_serial(Console& console, const std::optional<std::string>& given) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    pause_link_watch(console);
    const std::optional<std::string> text =
        key_in_edit_text(console, "Please Enter System Name/ID.", form.System_Name.text(), given);
    if (!text || form.System_Name.text() == *text) {
        resume_link_watch(console);
        return text ? Outcome::done() : edit_cancelled();
    }
    form.System_Name.set_text(*text);
    wait_while_busy(console);
    ask_system_read(console);
    state.settings_reload_pending = false;
    send_pending_requests(console);
    // Normally left pending behind the System Read.
    write_system_settings(console);
    mark_single_shot(console);
    wait_seconds(console, 2.0F);
    resume_link_watch(console);
    return Outcome::done();
}

// Queues the write for the port pass, which tells its outcome.
void edit_name_snmp(Console& console, const std::optional<std::string>& given) {
    const std::optional<std::string> text =
        port_dialog_edit_text(console, PortDialog::systemPrompt, console.main.System_Name.text(), 0, given);
    if (!text) return console.operations.finish(OperationKind::system_name, edit_cancelled());
    console.main.System_Name.set_text(*text);
    queue_snmp_action(console, SnmpAction::system_name);
}

// A serial unit action has done its part once its commands are queued on an
// open port; the port that would not open again has told the operator why.
Outcome serial_action_outcome(const Console& console) {
    if (console.serial.port_open()) return Outcome::done();
    return Outcome::refused("the serial port could not be opened");
}

// Starts a unit action: over SNMP the port pass carries it out and tells the
// outcome; on the serial line it is told when `run_serial` returns.
void unit_action(Console& console, OperationKind operation, OperationReport report, SnmpAction action,
                 void (*run_serial)(Console&)) {
    console.operations.start(operation, std::move(report));
    if (!serial_link(console)) return queue_snmp_action(console, action);
    run_serial(console);
    console.operations.finish(operation, serial_action_outcome(console));
}

}  // namespace

void on_update_system_click(Console& console) {
    LinkState& state = console.state;
    if (!serial_link(console)) {
        show_countdown(console, "Please Wait 10 sec.", 10, CountdownShow::modeless);
        return;
    }
    pause_link_watch(console);
    ask_system_read(console);
    state.settings_reload_pending = false;
    send_pending_requests(console);
    resume_link_watch(console);
}

void on_auto_refresh_click(Console& console) {
    MainForm& form = console.main;
    const bool serial = console.state.connection_type == LinkType::serial;
    if (form.Interval_Update.checked()) {
        if (serial) form.Timer1.set_enabled(true);
        return;
    }
    if (serial) form.Timer1.set_enabled(false);
    release_link(console);
}

void reset_unit(Console& console, OperationReport report) {
    if (!serial_link(console)) unset_all_ports_and_legacy(console);
    unit_action(console, OperationKind::unit_reset, std::move(report), SnmpAction::unit_reset, system_reset_serial);
}

void restore_factory_defaults(Console& console, OperationReport report) {
    unit_action(console, OperationKind::factory_defaults, std::move(report), SnmpAction::factory_defaults,
                restore_defaults_serial);
}

void save_to_flash(Console& console, OperationReport report) {
    unit_action(console, OperationKind::flash_save, std::move(report), SnmpAction::save_configuration,
                flash_save_serial);
}

void edit_system_name(Console& console, OperationReport report, const std::optional<std::string>& text) {
    console.operations.start(OperationKind::system_name, std::move(report));
    if (!serial_link(console)) return edit_name_snmp(console, text);
    console.operations.finish(OperationKind::system_name, edit_name_serial(console, text));
}

bool port_count_key_allowed(int key) { return (key >= '0' && key <= '9') || key == 8 || key == 127; }

void on_power_management_off_click(Console& console) {
    MainForm& form = console.main;
    const bool off = form.POWER_MANAGEMENT_OFF.checked();
    form.PORT_KNOCKOFF_ENABLE.set_enabled(!off);
    form.PORT_KNOCKOFF_ENABLE.set_value(off ? vbUnchecked : vbChecked);
    for (TextBox* limit :
         {&form.POWER_LIMIT_WITH_BOTH_SUPPLIES, &form.POWER_LIMIT_WITH_SUPPLY_1, &form.POWER_LIMIT_WITH_SUPPLY_2})
        limit->set_enabled(!off);
    for (std::size_t p = 0; p < portCount; ++p) {
        form.BYPASS_CLASSIFICATION[p].set_enabled(off);
        form.BYPASS_POWERUP[p].set_enabled(off);
        form.PORT_PWR_LMT[p].set_enabled(!off);
    }
}

}  // namespace talvern

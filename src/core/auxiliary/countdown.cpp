/*
 * Drives the countdown window. Start sets the count, and each timer tick lowers it and shows it.
 * At zero, the tick restarts the SNMP cycle when there is no action or only a unit action, resumes
 * the SNMP link watch, stops the timer and hides the window.
 */
#include "core/auxiliary/countdown.h"

#include "core/auxiliary/wait_countdown_writer.h"
#include "core/console/console.h"
#include "core/platform/operator_host.h"

namespace talvern {

namespace {

std::string seconds_text(int seconds) { return std::to_string(seconds) + " Sec."; }

}  // namespace

void show_countdown(Console& console, const std::string& caption, int seconds, CountdownShow how) {
    Waiting& window = console.waiting;
    window.Label1.set_caption(caption);
    // One more than the seconds shown: with 3, the count starts at 4, ticks show 3, 2, 1, 0, and
    // the fourth tick closes the window.
    WaitCountdownWriter(console.state.countdown).start(seconds + 1);
    window.Text1.set_text(seconds_text(seconds));
    if (window.visible()) {
        // Already counting: the new count replaces the old one, its first
        // tick a full second from now.
        window.WaitingTimer.set_enabled(false);
        window.WaitingTimer.set_enabled(true);
    } else {
        // Only a hidden window is loaded; loading pauses the SNMP link watch and starts the timer.
        on_waiting_load(console);
    }
    if (how == CountdownShow::modal)
        console.platform.host.show_modal(window);
    else
        window.show();
}

void on_waiting_load(Console& console) {
    if (console.state.connection_type == LinkType::snmp) {
        console.main.LinkTimer.set_enabled(false);
        console.state.link_watch_paused = true;
    }
    console.waiting.WaitingTimer.set_enabled(true);
}

void on_waiting_tick(Console& console) {
    LinkState& state = console.state;
    Waiting& window = console.waiting;
    const int left = WaitCountdownWriter(state.countdown).tick();
    window.Text1.set_text(seconds_text(left));
    if (left > 0) return;
    // The SNMP cycle starts again with its system pass.
    if (state.snmp.action() == SnmpAction::none || is_unit_action(state.snmp.action())) state.snmp.restart_cycle();
    if (state.connection_type == LinkType::snmp) state.link_watch_paused = false;
    window.WaitingTimer.set_enabled(false);
    window.hide();
}

}  // namespace talvern

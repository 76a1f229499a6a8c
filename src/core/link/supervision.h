#pragma once

namespace talvern {

class Console;
struct LinkState;

// LinkTimer ran out: the serial hub has been silent for 3.5 s.
void on_link_timer_tick(Console& console);
// "Wait 5 sec. &&  Continue " and "Exit Talvern GUI" of DisConnectDialog.
void on_disconnect_continue(Console& console);
void on_disconnect_exit(Console& console);
// The outcome of one SNMP exchange of the polling cycle: a completed one
// resets the failure count, the fifth failure in a row is loss of link.
void snmp_exchange_done(Console& console, bool completed);
// An SNMP exchange was answered, or a link starts afresh: no failure counts
// towards its loss.
void clear_snmp_failures(LinkState& state);
void wire_supervision(Console& console);

}  // namespace talvern

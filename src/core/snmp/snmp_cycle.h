#pragma once

namespace talvern {

class Console;

// SnmpTimer's tick: one pass of the polling cycle, a system pass until a
// non-zero firmware revision was read, port passes after it.
void on_snmp_timer_tick(Console& console);

// The passes, for the tick.
void snmp_system_pass(Console& console);
void snmp_port_pass(Console& console);

}  // namespace talvern

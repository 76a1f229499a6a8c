#pragma once

namespace talvern {

class Console;

// The operator's queued SNMP actions, carried out by the port pass.

// Service point after the reads of a port: runs the queued action.
void serve_snmp_action(Console& console);
// A port-enable batch is running: whether port `port` now matches its box.
void update_batch_progress(Console& console, int port);
// After the port loop: the agent switch and the batch completion check.
void finish_snmp_actions(Console& console);

}  // namespace talvern

#pragma once

#include <string>

#include "core/state/operation.h"

namespace talvern {

class Console;

// The exchanges of the main window's SNMP manager, on the request in
// the SNMP session's request.

// A failed exchange of the polling read: link supervision counts it here.
void apply_snmp_loss_rule(Console& console);

// The manager's reply handler: the request in flight has its answer.
void note_snmp_reply(Console& console);

// Polling read: asks again while the answer is missing or empty, 12 sends at
// most. False when the exchange failed.
bool wait_loop(Console& console);
// Slow read: a long time-out, three sends at most. False when none was answered.
bool wait_loop3(Console& console);

// Reads `name` with its instance (".0" for the unit, the port number for a
// port object). On a good answer the value goes to `value` and to the log.
bool read_object(Console& console, const std::string& name, int instance, bool slow, std::string& value);

// Prepares a set of `name`.`instance` with the set community and the
// time-out; returns "name.instance" for send_write.
std::string prepare_write(Console& console, const std::string& name, int instance, int value_type,
                          const std::string& value, int timeout_ms);
// Sends the prepared set of `what`; a refusal or a missing answer goes to the
// log and is the outcome.
Outcome send_write(Console& console, const std::string& what);

}  // namespace talvern

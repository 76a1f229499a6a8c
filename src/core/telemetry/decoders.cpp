/*
 * Defines the three decode functions with bodies that do nothing with their arguments.
 */
#include "core/telemetry/decoders.h"

namespace talvern {

void decode_system_status(Console&) {}
void decode_port_status(Console&, int) {}
void decode_port_debug(Console&, int) {}

}  // namespace talvern

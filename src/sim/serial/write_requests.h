#pragma once

#include "core/platform/serial_port.h"
#include "sim/device/hub_model.h"

namespace talvern::sim {

// Applies a whole System Write frame (20 bytes) to the hub: the management
// flags, the three supply limits and the name. The calibration bits start a
// calibration at once and are not stored.
void apply_system_write(HubModel& hub, const Bytes& frame);

// Applies a whole Port Write frame (19 bytes) to the port it names; false
// when the hub has no such port and nothing changed.
bool apply_port_write(HubModel& hub, const Bytes& frame);

}  // namespace talvern::sim

#pragma once

#include "core/state/link_state.h"

namespace talvern {

// The one-byte requests that ask what sits at the far end of a serial line,
// with their checksum: Identify (00 00 00) and the COM-port scan's pre-probe
// (0D 00 0D).
Bytes identify_frame();
Bytes pre_probe_frame();

// Whether an answer to Identify comes from a hub.
bool is_hub_reply(const Bytes& reply);

}  // namespace talvern

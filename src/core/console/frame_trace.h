#pragma once

#include "core/state/link_state.h"

namespace talvern {

class Console;

// The serial category of the diagnostic log: "TX (System Read) 04 00 04" for
// a frame written to the port, "RX ..." for one taken from what it brought.
void trace_tx(Console& console, const Bytes& frame);
void trace_rx(Console& console, const Bytes& frame);

}  // namespace talvern

#pragma once

#include "core/protocol/bytes.h"

namespace talvern {

class Console;

// An answer to one of our requests, its checksum good: a read's reading is
// decoded and shown, and a sweep over the ports moves on, asking for what
// comes next. A Reset's answer waits out the hub's restart.
void take_answer(Console& console, const Bytes& reply);

}  // namespace talvern

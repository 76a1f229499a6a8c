#pragma once

#include <cstddef>

namespace talvern {

class Console;

// False, after logging why, when decode_frame is shorter than `fields` or
// `port` is not a port index.
bool reply_usable(Console& console, std::size_t fields, int port = 0);

}  // namespace talvern

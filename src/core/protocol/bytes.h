#pragma once

#include <cstdint>
#include <vector>

namespace talvern {

using Bytes = std::vector<std::uint8_t>;

}  // namespace talvern

#pragma once

namespace talvern {

// Ports of the largest hub; a smaller one uses the first of them.
constexpr int portCount = 24;

}  // namespace talvern

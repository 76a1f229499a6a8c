#pragma once

#include <string>

namespace talvern {

// The shortest decimal text that reads back as `value`, with a point and
// no exponent: 48.3, 48, 25000.
std::string shortest_text(float value);

// `value` with exactly one decimal and at least one integer digit: 2.3, 0.0.
std::string one_decimal_text(double value);

}  // namespace talvern

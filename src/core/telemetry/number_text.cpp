#include "core/telemetry/number_text.h"

#include <charconv>

namespace talvern {

// Both use to_chars, which ignores the locale: the window always shows a point.

std::string shortest_text(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

std::string one_decimal_text(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

}  // namespace talvern

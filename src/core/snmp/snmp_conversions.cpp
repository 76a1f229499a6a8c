/*
 * Turns the texts of SNMP answers into numbers: a signed leading integer that stops growing near
 * the range of long, a copy clamped to a field's range, and revision and voltage digits read from
 * the first and last characters.
 */
#include "core/snmp/snmp_conversions.h"

#include <limits>

namespace talvern {

namespace {

// A character that is not a digit counts as 0.
unsigned digit(char c) { return c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 0; }

}  // namespace

long leading_number(const std::string& text) {
    const bool has_sign = !text.empty() && (text[0] == '-' || text[0] == '+');
    const bool negative = has_sign && text[0] == '-';
    std::size_t at = has_sign ? 1 : 0;
    // Below this limit, value * 10 + 9 still fits in a long. Once the limit is reached, further
    // digits are read but no longer added. "-12x" gives -12, while "+" or "" gives 0.
    constexpr long limit = std::numeric_limits<long>::max() / 10 - 9;
    long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (value < limit) value = value * 10 + (text[at] - '0');
    return negative ? -value : value;
}

FieldValue field_number(const std::string& text, unsigned max) {
    const long n = leading_number(text);
    if (n < 0) return {0, true};
    if (n > static_cast<long>(max)) return {max, true};
    return {static_cast<unsigned>(n), false};
}

std::uint8_t version_digits(const std::string& text, unsigned factor) {
    if (text.empty()) return 0;
    return static_cast<std::uint8_t>(digit(text.front()) * factor + digit(text.back()));
}

unsigned voltage_digits(const std::string& text) {
    if (text.empty()) return 0;
    // Longer than three characters means a two-digit whole part: "48.2" gives 48 * 10 + 2 = 482.
    // Otherwise "5.1" gives 5 * 10 + 1 = 51. A text of two digits such as "48" also gives 4 * 10 +
    // 8 = 48.
    const unsigned whole =
        text.size() > 3 ? static_cast<unsigned>(field_number(text.substr(0, 2), 99).value) : digit(text.front());
    return whole * 10 + digit(text.back());
}

}  // namespace talvern

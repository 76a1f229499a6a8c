#pragma once

#include <cstdint>
#include <string>

namespace talvern {

// Turning the texts of SNMP answers into the fields of the hub's readings.
// A number that does not fit its field is clamped to the field and
// the conversion says so, so that the caller can log it.

// The leading decimal number of `text` (an optional sign, then digits); 0
// when there is none.
long leading_number(const std::string& text);

struct FieldValue {
    unsigned value = 0;
    bool clamped = false;
};

// The leading number, clamped to 0 to `max`.
FieldValue field_number(const std::string& text, unsigned max);

// A revision "2.3": the first character's digit times `factor` plus the
// last character's digit (2.3 with factor 16 gives 0x23).
std::uint8_t version_digits(const std::string& text, unsigned factor);

// A voltage "48.2" as tenths of a volt (482); "5.1" gives 51.
unsigned voltage_digits(const std::string& text);

}  // namespace talvern

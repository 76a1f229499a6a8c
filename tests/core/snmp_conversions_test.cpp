/*
 * Table tests for field_number, which reads a number from a text and clamps it to a field's
 * maximum, and for the packers that turn revision and voltage texts into digits.
 */
#include "core/snmp/snmp_conversions.h"

#include <gtest/gtest.h>

namespace talvern {
namespace {

// Digits are read from the start and stop at the first non-digit: "12 W" gives 12 unclamped, while
// "W" and the empty text give 0 unclamped. A minus sign or a value past max, even one too long for
// any integer, is clamped to 0 or max.
TEST(SnmpConversions, NumbersFitTheirFieldOrAreClamped) {
    struct Case {
        const char* text;
        unsigned max;
        unsigned value;
        bool clamped;
    };
    const Case cases[] = {
        {"256", 65535, 256, false}, {"65535", 65535, 65535, false}, {"65536", 65535, 65535, true},
        {"-3", 65535, 0, true},     {"12 W", 255, 12, false},       {"W", 255, 0, false},
        {"", 255, 0, false},        {"300", 255, 255, true},        {"99999999999999999999999", 255, 255, true},
    };
    for (const Case& c : cases) {
        const FieldValue got = field_number(c.text, c.max);
        EXPECT_EQ(got.value, c.value) << c.text;
        EXPECT_EQ(got.clamped, c.clamped) << c.text;
    }
}

// version_digits packs major times base plus minor: 2.3 is 2*16+3 = 0x23 in base 16 and 2*8+3 =
// 0x13 in base 8. voltage_digits gives tenths, so 48.2 becomes 482.
TEST(SnmpConversions, RevisionsAndVoltagesAsTheSerialReplyCarriesThem) {
    EXPECT_EQ(version_digits("2.3", 16), 0x23);
    EXPECT_EQ(version_digits("2.3", 8), 0x13);
    EXPECT_EQ(version_digits("0.0", 16), 0);
    EXPECT_EQ(version_digits("", 16), 0);
    EXPECT_EQ(voltage_digits("48.2"), 482U);
    EXPECT_EQ(voltage_digits("5.1"), 51U);
    EXPECT_EQ(voltage_digits("0.0"), 0U);
    EXPECT_EQ(voltage_digits(""), 0U);
}

}  // namespace
}  // namespace talvern

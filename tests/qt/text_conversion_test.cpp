/*
 * Checks the text helpers: Windows-1252 conversion both ways, captions with mnemonic ampersands
 * removed, and file filters turned into Qt's filter form.
 */
#include <gtest/gtest.h>

#include "qt/qt_operator_host.h"
#include "qt/text_codec.h"

namespace talvern::qt {
namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // All 256 bytes, each one character in the QString and identical after converting back.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = from_cp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(to_cp1252(text), all);
}

TEST(Cp1252, DiffersFromLatin1BetweenHex80And9F) {
    const struct {
        std::string bytes;
        QString text;
    } cases[] = {
        {"\x80", QStringLiteral("\u20AC")},       {"\x92", QStringLiteral("\u2019")},
        {"\x9F", QStringLiteral("\u0178")},       {"\x81", QStringLiteral("\u0081")},
        {"Caf\xE9", QStringLiteral("Caf\u00E9")}, {"\xA0\xFF", QStringLiteral("\u00A0\u00FF")},
    };
    // Bytes 0x80 to 0x9F map to characters other than their Latin-1 code points, except unassigned
    // ones such as 0x81, which keep them.
    for (const auto& c : cases) {
        EXPECT_EQ(from_cp1252(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(to_cp1252(c.text), c.bytes) << c.bytes;
    }
    // Characters that have no byte become '?', and U+0080 counts among them because the byte 0x80
    // stands for another character.
    EXPECT_EQ(to_cp1252(QStringLiteral("\u0080 \u4E2D \U0001F600")), "? ? ?");
}

TEST(Captions, DoubledAmpersandShowsOnceAndAMnemonicMarkDisappears) {
    EXPECT_EQ(plain_caption("System Setup && Control"), QStringLiteral("System Setup & Control"));
    EXPECT_EQ(plain_caption("&Exit"), QStringLiteral("Exit"));
    // "&&" gives "&", the "&" before " b" is a mnemonic mark and goes, and so does the trailing
    // "&".
    EXPECT_EQ(plain_caption("a &&& b&"), QStringLiteral("a & b"));
}

TEST(FileFilter, PairsOfNameAndPatternsBecomeQtFilters) {
    // Name and pattern pairs are split on '|', ';' between patterns becomes a space, and pairs are
    // joined with ";;". A bare name gets its patterns added in parentheses, and empty input gives
    // a null QString.
    EXPECT_EQ(qt_file_filter("S-Records (*.s19;*.s99)|*.s19;*.s99|All Files (*.*)|*.*"),
              QStringLiteral("S-Records (*.s19 *.s99);;All Files (*.*)"));
    EXPECT_EQ(qt_file_filter("Firmware|*.s19"), QStringLiteral("Firmware (*.s19)"));
    EXPECT_EQ(qt_file_filter(""), QString());
}

}  // namespace
}  // namespace talvern::qt

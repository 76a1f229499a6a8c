/*
 * Converts between the hub's one-byte text and UTF-8. Reading maps each byte to a code point,
 * through the table for 0x80 to 0x9F, and encodes it in one to three UTF-8 bytes. Writing decodes
 * the UTF-8 and finds the single byte for each code point, refusing the whole text when any
 * character has none.
 */
#include "core/ctl/hub_text.h"

#include <array>
#include <cstdint>

namespace talvern {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the byte stands for no character.
constexpr std::array<char32_t, 32> high{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t code_point(unsigned char byte) {
    // Bytes below 0x80 and from 0xA0 up keep their value; table entries of 0 give U+FFFD, the
    // replacement character.
    if (byte >= 0x80 && byte < 0xA0) return high[byte - 0x80] != 0 ? high[byte - 0x80] : 0xFFFD;
    return byte;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The reverse of code_point: a code point outside the direct ranges is searched for in the table,
// and if it is not found it is refused.
std::optional<char> hub_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

std::string hub_text_to_utf8(const std::string& hub_text) {
    std::string out;
    for (const char byte : hub_text) append_utf8(out, code_point(static_cast<unsigned char>(byte)));
    return out;
}

std::optional<std::string> utf8_to_hub_text(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length comes from the lead byte: one, two or three bytes. A stray continuation byte
        // or a four-byte lead gives 0 and refuses the text, as does a sequence cut off at the end.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 0;
        if (length == 0 || i + length > utf8.size()) return std::nullopt;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        const auto byte = hub_byte(c);
        if (!byte) return std::nullopt;
        out += *byte;
        i += length;
    }
    return out;
}

}  // namespace talvern

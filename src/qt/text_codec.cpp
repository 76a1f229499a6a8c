#include "qt/text_codec.h"

#include <array>

namespace talvern::qt {

namespace {

// Bytes 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined map to
// the control characters of the same value, as Windows itself maps them.
constexpr std::array<char32_t, 32> high{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t decode(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte; }

char encode(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == code) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

// Every character of the code page lies in the Basic Multilingual Plane:
// one UTF-16 unit each.
QString from_cp1252(const std::string& bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* unit = text.data();
    for (const char c : bytes) *unit++ = QChar(static_cast<char16_t>(decode(static_cast<unsigned char>(c))));
    return text;
}

std::string to_cp1252(const QString& text) {
    std::string bytes;
    for (const char32_t code : text.toStdU32String()) bytes.push_back(encode(code));
    return bytes;
}

QString plain_caption(const std::string& caption) {
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            plain += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            plain += '&';
            ++i;
        }
    }
    return from_cp1252(plain);
}

}  // namespace talvern::qt

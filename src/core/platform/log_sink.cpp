/*
 * Provides a log sink that drops every line, shared as one static instance, and a formatter that
 * turns bytes into text for diagnostic lines.
 */
#include "core/platform/log_sink.h"

namespace talvern {

namespace {

class SilentLog : public LogSink {
public:
    bool enabled(LogCategory) const override { return false; }
    void write(LogCategory, const std::string&) override {}
};

}  // namespace

LogSink& silent_log() {
    static SilentLog log;
    return log;
}

std::string hex_bytes(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Each byte takes two digits and a blank, so three a byte is enough room: {0x04, 0xAB} gives
    // "04 AB", and an empty vector gives "".
    out.reserve(bytes.size() * 3);
    for (const std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace talvern

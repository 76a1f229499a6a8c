#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvern {

// What a diagnostic line is about; each category is switched on alone.
enum class LogCategory { serial, snmp, download, link };

// Where the console's diagnostic lines go, apart from the window's event log:
// standard error in the programs. Callers ask `enabled` first, so that a
// category switched off costs no text.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual bool enabled(LogCategory category) const = 0;
    virtual void write(LogCategory category, const std::string& line) = 0;
};

// A sink with every category off: the console's log when its program gives none.
LogSink& silent_log();

// Writes the line `make_line()` builds, only when the category is on.
template <typename MakeLine>
void log_to(LogSink& sink, LogCategory category, MakeLine&& make_line) {
    if (sink.enabled(category)) sink.write(category, make_line());
}

// "04 00 04": two upper-case hex digits a byte, separated by blanks.
std::string hex_bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace talvern

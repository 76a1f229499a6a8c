#pragma once

#include "core/platform/log_sink.h"

namespace talvern::qt {

// The diagnostic log on Qt's logging categories talvern.serial, talvern.snmp,
// talvern.download and talvern.link: their debug messages are off unless
// QT_LOGGING_RULES (or a rules file) switches them on, and go to Qt's message
// handler, standard error by default.
class QtLogSink : public LogSink {
public:
    bool enabled(LogCategory category) const override;
    void write(LogCategory category, const std::string& line) override;
};

}  // namespace talvern::qt

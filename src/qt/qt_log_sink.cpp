#include "qt/qt_log_sink.h"

#include <QDebug>
#include <QLoggingCategory>

#include "qt/text_codec.h"

namespace talvern::qt {

namespace {

// Info and above are on, debug is off, until the rules say otherwise.
Q_LOGGING_CATEGORY(serialCategory, "talvern.serial", QtInfoMsg)
Q_LOGGING_CATEGORY(snmpCategory, "talvern.snmp", QtInfoMsg)
Q_LOGGING_CATEGORY(downloadCategory, "talvern.download", QtInfoMsg)
Q_LOGGING_CATEGORY(linkCategory, "talvern.link", QtInfoMsg)

const QLoggingCategory& category_of(LogCategory category) {
    switch (category) {
        case LogCategory::serial: return serialCategory();
        case LogCategory::snmp: return snmpCategory();
        case LogCategory::download: return downloadCategory();
        case LogCategory::link: return linkCategory();
    }
    return linkCategory();
}

}  // namespace

bool QtLogSink::enabled(LogCategory category) const { return category_of(category).isDebugEnabled(); }

void QtLogSink::write(LogCategory category, const std::string& line) {
    // Values read from the hub are Windows-1252 text like everything else it holds.
    qCDebug(category_of(category)).noquote() << from_cp1252(line);
}

}  // namespace talvern::qt

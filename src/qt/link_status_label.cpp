#include "qt/link_status_label.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "core/console/console.h"
#include "core/link/link_status.h"

namespace talvern::qt {

namespace {

constexpr int refreshMs = 500;

QLabel* make_part(QStatusBar& bar, const char* object_name, const QString& accessible_name) {
    auto* label = new QLabel(&bar);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(6, 0, 6, 0);
    label->setAccessibleName(accessible_name);
    return label;
}

// A part keeps the fixed size of its text. A new text of the same size (a
// second later, a tenth of a watt more) then repaints that part alone, where a
// part free to resize has the whole bar laid out and drawn again. The size is
// checked at every refresh, so a new font reaches it too; the label keeps its
// size hint until its text or font changes.
void show_text(QLabel& label, const QString& text, const QString& description) {
    if (label.text() != text) {
        label.setText(text);
        label.setAccessibleDescription(description);
    }
    const QSize size = label.sizeHint();
    if (label.minimumSize() != size || label.maximumSize() != size) label.setFixedSize(size);
}

void show_link(QLabel& label, const LinkStatus& status) {
    QFont font = label.font();
    if (font.bold() != status.warning) {
        font.setBold(status.warning);
        label.setFont(font);
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, status.warning ? QColor(0xA0, 0x00, 0x00) : QColor(Qt::black));
        label.setPalette(palette);
    }
    const QString text = QString::fromStdString(status.text);
    show_text(label, text, status.warning ? QStringLiteral("Warning: ") + text : text);
}

// A part that shows only while it has something to say.
void show_optional(QLabel& label, const std::string& text, const QString& description) {
    show_text(label, QString::fromStdString(text), description);
    label.setVisible(!text.empty());
}

}  // namespace

void add_status_line(const Console& console, QStatusBar& bar) {
    QLabel* link = make_part(bar, "LinkStatus", QStringLiteral("Link status"));
    QLabel* power = make_part(bar, "PowerStatus", QStringLiteral("Total power"));
    QLabel* recording = make_part(bar, "RecordingStatus", QStringLiteral("Recording"));
    QPalette palette = recording->palette();
    palette.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    recording->setPalette(palette);
    bar.addWidget(link, 1);
    bar.addPermanentWidget(power);
    bar.addPermanentWidget(recording);
    auto* refresh = new QTimer(link);
    const auto update = [link, power, recording, &console] {
        show_link(*link, link_status(console));
        const std::string total = power_status(console);
        show_optional(*power, total, QString::fromStdString(total));
        const std::string& path = console.state.recording_path;
        show_optional(*recording, recording_status(console),
                      QStringLiteral("Recording readings to ") + QString::fromStdString(path));
        recording->setToolTip(QString::fromStdString(path));
    };
    QObject::connect(refresh, &QTimer::timeout, link, update);
    refresh->start(refreshMs);
    update();
}

}  // namespace talvern::qt

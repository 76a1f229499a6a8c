#include "qt/link_status_label.h"

#include <QLabel>
#include <QTimer>

#include "core/console/console.h"
#include "core/link/link_status.h"

namespace talvern::qt {

namespace {

constexpr int refreshMs = 500;

void show_status(QLabel& label, const LinkStatus& status) {
    const QString text = QString::fromStdString(status.text);
    if (label.text() != text) {
        label.setText(text);
        label.setAccessibleDescription(status.warning ? QStringLiteral("Warning: ") + text : text);
    }
    QFont font = label.font();
    if (font.bold() != status.warning) {
        font.setBold(status.warning);
        label.setFont(font);
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, status.warning ? QColor(0xA0, 0x00, 0x00) : QColor(Qt::black));
        label.setPalette(palette);
    }
}

}  // namespace

QLabel* make_link_status_label(const Console& console, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LinkStatus"));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(6, 0, 6, 0);
    label->setAccessibleName(QStringLiteral("Link status"));
    auto* refresh = new QTimer(label);
    const auto update = [label, &console] { show_status(*label, link_status(console)); };
    QObject::connect(refresh, &QTimer::timeout, label, update);
    refresh->start(refreshMs);
    update();
    return label;
}

}  // namespace talvern::qt

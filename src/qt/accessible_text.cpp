#include "qt/accessible_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace talvern::qt {

namespace {
// The light grey of the lamps while the hub is lost.
constexpr Colour colourNoLink = 0xE0E0E0;
}  // namespace

QString lamp_meaning(Colour colour) {
    switch (colour) {
        case colourYellow: return QStringLiteral("Detecting");
        case colourRed: return QStringLiteral("Disable/Error");
        case colourGreen: return QStringLiteral("Port Connected");
        case colourNoLink: return QStringLiteral("No link");
        default: return QStringLiteral("Unknown");
    }
}

void set_accessible(QWidget* widget, const QString& name, const QString& description) {
    widget->setAccessibleName(name);
    // The edit part of a combo box is a control of its own to a client.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit() != nullptr)
        combo->lineEdit()->setAccessibleName(name);
    if (!description.isEmpty()) widget->setAccessibleDescription(description);
}

void name_value_label(QLabel* label, const QString& name) {
    label->setAccessibleName(name);
    label->setAccessibleDescription(label->text());
}

QString port_name(std::size_t index) { return QStringLiteral("Port %1").arg(index + 1); }

}  // namespace talvern::qt

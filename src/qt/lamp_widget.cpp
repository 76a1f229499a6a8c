/*
 * Paints a LampWidget as an outlined circle filled with its colour, and registers an accessibility
 * factory that presents every lamp as an indicator.
 */
#include "qt/lamp_widget.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace talvern::qt {

namespace {

QAccessibleInterface* lamp_accessible(const QString& class_name, QObject* object) {
    // The factory is asked for every class; returning null for others leaves them to Qt's other
    // factories.
    if (class_name != QLatin1String(LampWidget::staticMetaObject.className())) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Indicator);
}

}  // namespace

LampWidget::LampWidget(QWidget* parent) : QWidget(parent) {
    // A static local is initialised once, so the factory is installed once however many lamps are
    // made.
    static const bool installed = (QAccessible::installFactory(lamp_accessible), true);
    Q_UNUSED(installed);
    setFixedSize(sizeHint());
}

void LampWidget::set_colour(const QColor& colour) {
    if (colour_ == colour) return;
    colour_ = colour;
    update();
}

void LampWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colour_);
    // The 1.5 px inset keeps the antialiased 1 px outline inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

}  // namespace talvern::qt

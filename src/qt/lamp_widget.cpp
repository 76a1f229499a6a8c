#include "qt/lamp_widget.h"

#include <QPainter>

namespace talvern::qt {

LampWidget::LampWidget(QWidget* parent) : QWidget(parent) { setFixedSize(sizeHint()); }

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
    painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

}  // namespace talvern::qt

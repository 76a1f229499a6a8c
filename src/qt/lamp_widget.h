#pragma once

#include <QColor>
#include <QWidget>

namespace talvern::qt {

// A round status lamp filled with one colour. Accessibility clients see it
// as an indicator.
class LampWidget : public QWidget {
    Q_OBJECT

public:
    explicit LampWidget(QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    void set_colour(const QColor& colour);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

}  // namespace talvern::qt

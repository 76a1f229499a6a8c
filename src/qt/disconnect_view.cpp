/*
 * Builds the unit-disconnected dialog from the form's controls: a frame holding a read-only
 * warning box, then a row with Command1 at the left as the default button and Command2 pushed to
 * the right by a stretch. bind_form then ties the window to its form. A close request from the
 * window system is refused, and the header's empty reject leaves Escape doing nothing.
 */
#include "qt/disconnect_view.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/disconnect_form.h"
#include "qt/text_codec.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

// The warning: red, bold, 12 pt, in a box the operator cannot edit.
QPlainTextEdit* make_warning(const TextBox& text, QWidget* parent) {
    auto* widget = new QPlainTextEdit(parent);
    widget->setObjectName(QString::fromStdString(text.name()));
    // The form's text is converted from code page 1252, and carriage returns are removed so that
    // CR LF line ends leave only the newline.
    widget->setPlainText(from_cp1252(text.text()).remove(QLatin1Char('\r')));
    widget->setReadOnly(true);
    widget->setEnabled(text.enabled());
    widget->setLineWrapMode(QPlainTextEdit::NoWrap);
    widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont bold = widget->font();
    bold.setPointSize(12);
    bold.setBold(true);
    widget->setFont(bold);
    QPalette palette = widget->palette();
    // Red is set in all three colour groups so the text stays red when the window is inactive and
    // when the box is disabled by the control.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, Qt::red);
    widget->setPalette(palette);
    const QFontMetrics metrics(bold);
    // With no wrapping and no scroll bars, the box is sized to the sample line's width in the bold
    // font plus 24 px, and to three line spacings plus 16 px; text beyond that is clipped.
    widget->setFixedSize(metrics.horizontalAdvance(QStringLiteral("Please Check AC Power and Cable is OK .")) + 24,
                         metrics.lineSpacing() * 3 + 16);
    return widget;
}

}  // namespace

DisconnectView::DisconnectView(DisconnectForm& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    QGroupBox* frame = make_frame(form.Frame1, this);
    auto* inside = new QVBoxLayout(frame);
    inside->addWidget(make_warning(form.Text1, frame));
    column->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    QPushButton* resume = make_button(form.Command1, this);
    resume->setDefault(true);
    buttons->addWidget(resume);
    buttons->addStretch();
    buttons->addWidget(make_button(form.Command2, this));
    column->addLayout(buttons);
    bind_form(form, *this);
}

// Ignoring the event keeps the dialog open when the window system asks it to close.
void DisconnectView::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace talvern::qt

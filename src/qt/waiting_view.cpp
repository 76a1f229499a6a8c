/*
 * Builds the countdown window: a frame with a centred message label above a bold, centred seconds
 * box. bind_form is called last, so the form's caption and visibility then govern the window.
 */
#include "qt/waiting_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/forms/waiting.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

WaitingView::WaitingView(Waiting& form, QWidget* owner) : FormDialog(form, owner) {
    auto* outer = new QVBoxLayout(this);
    // The window is fixed at its layout's size hint.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    QGroupBox* frame = make_frame(form.Frame1, this);
    auto* inner = new QVBoxLayout(frame);
    QLabel* label = make_label(form.Label1, frame);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(260);
    inner->addWidget(label);
    QLineEdit* seconds = make_text_box(form.Text1, frame);
    seconds->setAlignment(Qt::AlignCenter);
    QFont bold = seconds->font();
    bold.setBold(true);
    seconds->setFont(bold);
    seconds->setAccessibleName(QStringLiteral("Seconds left"));
    inner->addWidget(seconds, 0, Qt::AlignHCenter);
    outer->addWidget(frame);
    bind_form(form, *this);
}

}  // namespace talvern::qt

/*
 * Builds the About dialog from the form's controls: a frame with the version and notice lines
 * centred, then the default OK button below, and finally binds the widgets to the form.
 */
#include "qt/about_dialog_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/about_dialog.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

AboutDialogView::AboutDialogView(AboutDialog& form, QWidget* owner) : FormDialog(form, owner) {
    auto* outer = new QVBoxLayout(this);
    // The fixed-size constraint sizes the dialog to its contents and keeps the user from resizing
    // it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    QGroupBox* frame = make_frame(form.Frame1, this);
    auto* inner = new QVBoxLayout(frame);
    for (Label* line : {&form.VersionLabel, &form.NoticeLabel}) {
        QLabel* label = make_label(*line, frame);
        label->setAlignment(Qt::AlignCenter);
        inner->addWidget(label);
    }
    outer->addWidget(frame);
    QPushButton* ok = make_button(form.OKButton, this);
    ok->setDefault(true);
    outer->addWidget(ok, 0, Qt::AlignHCenter);
    bind_form(form, *this);
}

}  // namespace talvern::qt

#include "qt/description_dialog_views.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/description_dialogs.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

// The frame with the centred ten-character text box and the button.
template <class Dialog>
void lay_out(Dialog& form, QDialog& window) {
    auto* outer = new QVBoxLayout(&window);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    QGroupBox* frame = make_frame(form.Frame1, &window);
    auto* inner = new QVBoxLayout(frame);
    QLineEdit* text = make_text_box(form.Text1, frame);
    text->setMaxLength(static_cast<int>(descriptionLength));
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumWidth(220);
    text->setAccessibleName(QStringLiteral("Description"));
    inner->addWidget(text);
    QPushButton* button = make_button(form.Command1, frame);
    button->setAutoDefault(false);
    inner->addWidget(button, 0, Qt::AlignHCenter);
    outer->addWidget(frame);
    // Arming the dialog for typing (text box enabled, button reading "Save")
    // puts the focus in the text box, whichever of the two changes last.
    auto focus_when_armed = [text, &form] {
        if (form.Text1.enabled() && form.Command1.caption() == "Save") text->setFocus();
    };
    form.Text1.add_listener(focus_when_armed);
    form.Command1.add_listener(focus_when_armed);
    bind_form(form, window);
}

}  // namespace

KeyInDialogView::KeyInDialogView(KeyInDialog& form, QWidget* owner) : FormDialog(form, owner) { lay_out(form, *this); }

PortDialogView::PortDialogView(PortDialog& form, QWidget* owner) : FormDialog(form, owner) { lay_out(form, *this); }

}  // namespace talvern::qt

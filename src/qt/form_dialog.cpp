#include "qt/form_dialog.h"

#include <QCloseEvent>

#include "core/forms/controls.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

Qt::WindowFlags dialog_flags(const Form& form) {
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (form.has_close_box()) flags |= Qt::WindowCloseButtonHint;
    return flags;
}

}  // namespace

FormDialog::FormDialog(Form& form, QWidget* owner) : QDialog(owner, dialog_flags(form)), form_(form) {
    QFont small = font();
    small.setPointSizeF(8.25);
    setFont(small);
}

void FormDialog::reject() { form_.close(); }

void FormDialog::closeEvent(QCloseEvent* event) {
    // The form decides: a close box hides it (and the binding hides the
    // window); without one the window stays.
    if (form_.visible()) form_.close();
    if (form_.visible())
        event->ignore();
    else
        event->accept();
}

}  // namespace talvern::qt

#pragma once

#include <QDialog>

namespace talvern {
class Form;
}

namespace talvern::qt {

// A small fixed-size dialog owned by the main window over one form. With a
// close box, the close box and Escape are the form's close box (Form::close);
// without one, the dialog closes only when its form is hidden.
class FormDialog : public QDialog {
public:
    FormDialog(Form& form, QWidget* owner);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Form& form_;
};

}  // namespace talvern::qt

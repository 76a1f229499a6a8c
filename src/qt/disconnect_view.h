#pragma once

#include <QDialog>

namespace talvern {
class DisconnectForm;
}

namespace talvern::qt {

// The unit-disconnected dialog. No close box, Escape does nothing: only its
// two buttons close it.
class DisconnectView : public QDialog {
public:
    DisconnectView(DisconnectForm& form, QWidget* owner);
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace talvern::qt

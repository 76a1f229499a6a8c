#pragma once

#include <QDialog>

namespace talvern {
class SelectLinkForm;
}

namespace talvern::qt {

// The link selection dialog. It has no close box and ignores Escape: it
// closes only when its form is hidden by one of its buttons.
class SelectLinkView : public QDialog {
public:
    SelectLinkView(SelectLinkForm& form, QWidget* owner);
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace talvern::qt

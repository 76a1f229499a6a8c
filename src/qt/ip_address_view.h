#pragma once

#include <QDialog>

namespace talvern {
class IpAddressForm;
}

namespace talvern::qt {

// "Auto Scan IP Address Set": five rows of range boxes with a scroll bar
// for the four pages, and the communities on a second tab. Only "OK"
// closes it.
class IpAddressView : public QDialog {
public:
    IpAddressView(IpAddressForm& form, QWidget* owner);
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace talvern::qt

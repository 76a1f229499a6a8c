#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>

#include "core/platform/operator_host.h"

class QEventLoop;

namespace talvern::qt {

// "Name (*.a;*.b)|*.a;*.b|..." as a Qt file-dialog filter: "Name (*.a *.b);;...".
QString qt_file_filter(const std::string& filter);

// The operator at a real screen: Qt message boxes, the Qt file dialog and
// modal forms shown through their views.
class QtOperatorHost : public OperatorHost {
public:
    // `view` shows `form`: it follows the form's visibility (see bind_form).
    void attach(Form& form, QWidget& view);

    MessageAnswer message_box(const std::string& text, const std::string& title, MessageButtons buttons) override;
    std::string open_file(const OpenFileRequest& request) override;
    // Does not ask to replace an existing file: the caller appends to it.
    std::string save_file(const OpenFileRequest& request) override;
    // Shows the form's view application-modal, also when it is already
    // shown without modality, and turns a nested event loop until the form is
    // hidden; the view is not modal afterwards.
    void show_modal(Form& form) override;

private:
    struct Modal {
        QPointer<QWidget> view;
        QEventLoop* loop = nullptr;
    };
    std::map<const Form*, Modal> modals_;
};

}  // namespace talvern::qt

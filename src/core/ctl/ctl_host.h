#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/platform/operator_host.h"

namespace talvern {

class EventLoop;

// The operator of talvern-ctl: nobody. Every message is passed on to be
// printed, and every question is refused: the host keeps its text and answers
// No or Cancel. A modal window or a file dialog is answered only by what the
// command line gave; any other one is refused and given up.
class CtlHost : public OperatorHost {
public:
    explicit CtlHost(EventLoop& loop) : loop_(loop) {}

    // The next time the form of this name is shown modally, `answer` runs,
    // as the command line's hand on it.
    void answer_form(const std::string& form_name, std::function<void()> answer);
    // The text a refused form stands for, where the form is not its own text.
    void describe_form(const std::string& form_name, const std::string& text) { questions_[form_name] = text; }

    std::string file;  // the answer to the open-file dialog
    std::function<void(const std::string& text)> on_message;
    // Modal waits end when this says so (an interrupt, an ended console).
    std::function<bool()> stop = [] { return false; };
    // Takes a window nobody answers off the screen (the console ends).
    std::function<void()> give_up = [] {};

    // The question nobody answered; "" while there was none.
    const std::string& refusal() const { return refusal_; }

    MessageAnswer message_box(const std::string& text, const std::string& title, MessageButtons buttons) override;
    std::string open_file(const OpenFileRequest& request) override;
    std::string save_file(const OpenFileRequest& request) override;
    void show_modal(Form& form) override;

private:
    void refuse(const std::string& text);

    EventLoop& loop_;
    std::map<std::string, std::function<void()>> answers_;
    std::map<std::string, std::string> questions_;
    std::string refusal_;
    std::string last_message_;
};

}  // namespace talvern

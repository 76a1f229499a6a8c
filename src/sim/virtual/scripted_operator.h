#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/operator_host.h"
#include "core/platform/window_probe.h"

namespace talvern::sim {

class VirtualEventLoop;

// An operator that follows a script: queued answers to message boxes and
// file dialogs, queued actions for each modal form, and a record of every
// message shown.
class ScriptedOperator : public OperatorHost {
public:
    struct Message {
        std::string text;
        std::string title;
    };

    explicit ScriptedOperator(VirtualEventLoop& loop) : loop_(loop) {}

    // The next time a form of this name is shown modally, `action` runs.
    void on_modal(const std::string& form_name, std::function<void()> action);
    void answer_next_message(MessageAnswer answer) { answers_.push_back(answer); }
    void choose_next_file(const std::string& path) { files_.push_back(path); }
    // Runs while each message box is open, as an operator's reading time
    // during which events go on.
    std::function<void(const std::string& text)> while_message_open;

    const std::vector<Message>& messages() const { return messages_; }
    const std::vector<std::string>& modal_forms() const { return modal_forms_; }
    const std::vector<OpenFileRequest>& file_requests() const { return file_requests_; }

    MessageAnswer message_box(const std::string& text, const std::string& title, MessageButtons buttons) override;
    std::string open_file(const OpenFileRequest& request) override;
    // Takes the next queued file, as open_file does.
    std::string save_file(const OpenFileRequest& request) override;
    // Runs the form's queued actions while events run; throws when the form
    // is still shown after its script and a minute of virtual time.
    void show_modal(Form& form) override;

private:
    VirtualEventLoop& loop_;
    std::deque<std::pair<std::string, std::function<void()>>> modal_actions_;
    std::deque<MessageAnswer> answers_;
    std::deque<std::string> files_;
    std::vector<Message> messages_;
    std::vector<std::string> modal_forms_;
    std::vector<OpenFileRequest> file_requests_;
};

// Window lookup with the titles a test says are open.
class ScriptedWindows : public WindowProbe {
public:
    std::vector<std::string> titles;
    bool window_exists(const std::string& exact_title) const override;
};

}  // namespace talvern::sim

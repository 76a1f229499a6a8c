#pragma once

#include <string>

namespace talvern {

class Form;

enum class MessageButtons { ok, ok_cancel, yes_no };
enum class MessageAnswer { ok, cancel, yes, no };

struct OpenFileRequest {
    std::string title;
    std::string filter;  // "Name (*.a;*.b)|*.a;*.b|..." pairs
    std::string initial_folder;
};

// The operator in front of the console: message boxes, the open-file
// dialog and modal forms.
class OperatorHost {
public:
    virtual ~OperatorHost() = default;
    virtual MessageAnswer message_box(const std::string& text, const std::string& title, MessageButtons buttons) = 0;
    // The chosen file's path, or "" when the operator cancels.
    virtual std::string open_file(const OpenFileRequest& request) = 0;
    // A file to write to, new or existing; "" when the operator cancels.
    virtual std::string save_file(const OpenFileRequest& request) = 0;
    // Shows `form` modally; returns once the form is hidden.
    virtual void show_modal(Form& form) = 0;
};

}  // namespace talvern

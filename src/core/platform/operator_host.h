#pragma once

#include <string>

namespace talvern {

class Form;

// yes_no_default_no: Yes and No, with No the answer Enter and Escape give.
enum class MessageButtons { ok, ok_cancel, yes_no, yes_no_default_no };
enum class MessageAnswer { ok, cancel, yes, no };

struct OpenFileRequest {
    std::string title;
    std::string filter;  // "Name (*.a;*.b)|*.a;*.b|..." pairs
    std::string initial_folder;
    std::string default_extension;  // added to a typed name without one, no dot
    int filter_index = 1;           // the filter entry preselected, from 1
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

/*
 * Implements the operator nobody plays. An answer registered for a form name is used once, the
 * next time that form is shown modally. Message boxes with more than an OK button, save dialogs
 * and open dialogs without a file are refused. A modal form still on screen after its answer
 * records a refusal and calls give_up, then events are pumped until it closes or stop says so.
 */
#include "core/ctl/ctl_host.h"

#include <utility>

#include "core/forms/controls.h"
#include "core/platform/event_loop.h"

namespace talvern {

namespace {

// The countdown window closes by itself when its count runs out.
bool closes_by_itself(const Form& form) { return form.name() == "Waiting"; }

}  // namespace

void CtlHost::answer_form(const std::string& form_name, std::function<void()> answer) {
    // Replaces any answer still waiting under the same form name.
    answers_[form_name] = std::move(answer);
}

void CtlHost::refuse(const std::string& text) {
    // Only the first refusal is kept, so refusal() names the question that started the failure; an
    // empty text is replaced so that refusal() is never empty after a refusal.
    if (refusal_.empty()) refusal_ = text.empty() ? "the console waits for an answer" : text;
}

MessageAnswer CtlHost::message_box(const std::string& text, const std::string&, MessageButtons buttons) {
    last_message_ = text;
    if (on_message) on_message(text);
    if (buttons == MessageButtons::ok) return MessageAnswer::ok;
    refuse(text);
    return buttons == MessageButtons::ok_cancel ? MessageAnswer::cancel : MessageAnswer::no;
}

std::string CtlHost::open_file(const OpenFileRequest& request) {
    if (file.empty()) refuse(request.title);
    return file;
}

std::string CtlHost::save_file(const OpenFileRequest& request) {
    refuse(request.title);
    return "";
}

void CtlHost::show_modal(Form& form) {
    last_message_.clear();
    form.show();
    if (const auto answer = answers_.find(form.name()); answer != answers_.end()) {
        // Moved out and erased before it runs, so the answer may register a fresh one for the same
        // form, as the export's link-dialog answer does, without losing it.
        const std::function<void()> act = std::move(answer->second);
        answers_.erase(answer);
        act();
    }
    if (form.visible() && !closes_by_itself(form) && !stop()) {
        // Shown and not answered, or still shown after the answer: the
        // console waits for an operator who is not there.
        const auto described = questions_.find(form.name());
        const std::string text = !last_message_.empty()          ? last_message_
                                 : described != questions_.end() ? described->second
                                                                 : form.caption();
        // A message box has already passed its own text to on_message, so only a text taken from
        // elsewhere is told here.
        if (on_message && last_message_.empty()) on_message(text);
        refuse(text);
        give_up();
    }
    while (form.visible() && !stop()) loop_.process_events(50);
}

}  // namespace talvern

/*
 * Plays an operator from a script. Message boxes are recorded and answered from a queue, or by a
 * default for their button set. File dialogs take queued paths. Modal forms run queued actions,
 * matched by form name, while the virtual loop turns between them.
 */
#include "sim/virtual/scripted_operator.h"

#include <algorithm>
#include <stdexcept>

#include "core/forms/controls.h"
#include "sim/virtual/virtual_event_loop.h"

namespace talvern::sim {

void ScriptedOperator::on_modal(const std::string& form_name, std::function<void()> action) {
    modal_actions_.emplace_back(form_name, std::move(action));
}

MessageAnswer ScriptedOperator::message_box(const std::string& text, const std::string& title, MessageButtons buttons) {
    messages_.push_back({text, title});
    if (while_message_open) while_message_open(text);
    if (!answers_.empty()) {
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // With no answer queued, yes/no gets yes, yes/no-default-no gets no, and any other button set
    // gets ok.
    if (buttons == MessageButtons::yes_no) return MessageAnswer::yes;
    return buttons == MessageButtons::yes_no_default_no ? MessageAnswer::no : MessageAnswer::ok;
}

std::string ScriptedOperator::open_file(const OpenFileRequest& request) {
    file_requests_.push_back(request);
    // The request is recorded even when no path is queued, and the answer is then an empty path.
    if (files_.empty()) return "";
    std::string path = files_.front();
    files_.pop_front();
    return path;
}

std::string ScriptedOperator::save_file(const OpenFileRequest& request) { return open_file(request); }

void ScriptedOperator::show_modal(Form& form) {
    modal_forms_.push_back(form.name());
    form.show();
    // Each turn takes the first queued action whose name matches this form, so actions for one
    // form run in the order they were queued.
    while (form.visible()) {
        const auto next = std::find_if(modal_actions_.begin(), modal_actions_.end(),
                                       [&form](const auto& entry) { return entry.first == form.name(); });
        // With no action left, the loop turns until the form hides itself, for at most 60,000,000
        // microseconds of virtual time.
        if (next == modal_actions_.end()) {
            if (!loop_.run_until([&form] { return !form.visible(); }, 60'000'000))
                throw std::runtime_error("the script left " + form.name() + " open");
            return;
        }
        // The action is moved out and erased before it runs, because it may queue further entries,
        // and inserting into a deque invalidates its iterators.
        auto action = std::move(next->second);
        modal_actions_.erase(next);
        action();
        // A zero wait runs only what is already due, without moving the clock forward.
        loop_.process_events(0);
    }
}

bool ScriptedWindows::window_exists(const std::string& exact_title) const {
    return std::find(titles.begin(), titles.end(), exact_title) != titles.end();
}

}  // namespace talvern::sim

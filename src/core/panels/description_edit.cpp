/*
 * Runs the key-in dialog and the port/system-name dialog used to edit descriptions. Each dialog
 * opens showing "Edit" with its text box disabled. The first press of Command1 arms it (text
 * cleared and enabled, caption "Save"), and the second press saves the trimmed text and hides the
 * dialog. The flags edit_armed, saved and cancelled, and the port index, are kept in state.dialogs
 * and written only through DialogStateWriter. Callers read cancelled once the modal show returns.
 * The file also pauses and resumes the serial link watch and waits, with a deadline, while the
 * serial link is busy.
 */
#include "core/panels/description_edit.h"

#include "core/console/console.h"
#include "core/panels/dialog_state_writer.h"
#include "core/platform/event_loop.h"
#include "core/platform/operator_host.h"
#include "core/platform/serial_port.h"

namespace talvern {

namespace {

// wait_while_busy gives up after this many seconds.
constexpr double busyWaitLimitSeconds = 3.5;

// Arms a dialog's button and text box for typing.
void arm(LinkState& state, Button& button, TextBox& text) {
    text.set_enabled(true);
    text.set_text("");
    button.set_caption("Save");
    DialogStateWriter(state.dialogs).set_edit_armed(true);
}

// Unloading a dialog: the next use fills it afresh.
template <class Dialog>
void unload(Dialog& dialog) {
    // Resets the dialog for its next showing; the edit_with_ functions then set the caption back
    // to "Edit".
    dialog.Text1.set_text("");
    dialog.Text1.set_enabled(true);
    dialog.Command1.set_caption("Save");
}

}  // namespace

void on_key_in_button(Console& console) {
    LinkState& state = console.state;
    KeyInDialog& dialog = console.key_in_dialog;
    // The first press only arms the dialog and returns.
    if (!state.dialogs.edit_armed()) return arm(state, dialog.Command1, dialog.Text1);
    DialogStateWriter(state.dialogs).set_edit_armed(false);
    DialogStateWriter(state.dialogs).set_cancelled(false);
    // Text beyond descriptionLength is cut off.
    dialog.Text1.set_text(key_in_saved_text(dialog.Text1.text()));
    dialog.hide();
}

void on_key_in_close(Console& console) {
    // Closing marks the edit cancelled, so key_in_edit_text returns nothing.
    DialogStateWriter(console.state.dialogs).set_cancelled(true);
    unload(console.key_in_dialog);
}

void on_port_dialog_button(Console& console) {
    LinkState& state = console.state;
    PortDialog& dialog = console.port_dialog;
    if (!state.dialogs.edit_armed()) return arm(state, dialog.Command1, dialog.Text1);
    DialogStateWriter(state.dialogs).set_edit_armed(false);
    // Setting saved keeps on_port_dialog_close, if it runs after a save, from marking the edit
    // cancelled.
    DialogStateWriter(state.dialogs).set_saved(true);
    DialogStateWriter(state.dialogs).set_cancelled(false);
    const std::string text = port_dialog_saved_text(dialog.Text1.text());
    dialog.Text1.set_text(text);
    MainForm& form = console.main;
    // The frame's caption decides the target: the port prompt writes that port's description, and
    // any other caption writes the system name.
    if (dialog.Frame1.caption() == PortDialog::portPrompt)
        form.Port_Description[static_cast<std::size_t>(state.dialogs.port_index())].set_text(text);
    else
        form.System_Name.set_text(text);
    dialog.hide();
}

void on_port_dialog_close(Console& console) {
    if (!console.state.dialogs.saved()) DialogStateWriter(console.state.dialogs).set_cancelled(true);
    unload(console.port_dialog);
}

std::string key_in_saved_text(const std::string& typed) {
    // Shorter text is kept as typed, and longer text is cut to descriptionLength; the result is
    // never padded.
    return typed.substr(0, std::min(typed.size(), descriptionLength));
}

std::string port_dialog_saved_text(const std::string& typed) {
    std::string text = key_in_saved_text(typed);
    // Pads with spaces, so the saved text is always exactly descriptionLength characters long.
    text.resize(descriptionLength, ' ');
    return text;
}

void edit_with_key_in_dialog(Console& console, const std::string& caption, const std::string& text) {
    KeyInDialog& dialog = console.key_in_dialog;
    dialog.Command1.set_caption("Edit");
    // The edit starts unarmed with the text box disabled, so the first press arms it.
    DialogStateWriter(console.state.dialogs).set_edit_armed(false);
    dialog.Text1.set_enabled(false);
    dialog.set_caption(caption);
    dialog.Text1.set_text(text);
    console.platform.host.show_modal(dialog);
}

void edit_with_port_dialog(Console& console, const std::string& prompt, const std::string& text, int port) {
    LinkState& state = console.state;
    PortDialog& dialog = console.port_dialog;
    dialog.Command1.set_caption("Edit");
    DialogStateWriter(state.dialogs).set_edit_armed(false);
    // saved is reset on each use, so a save from an earlier edit does not carry over.
    DialogStateWriter(state.dialogs).set_saved(false);
    dialog.Text1.set_enabled(false);
    dialog.Frame1.set_caption(prompt);
    dialog.Text1.set_text(text);
    DialogStateWriter(state.dialogs).set_port_index(port);
    console.platform.host.show_modal(dialog);
}

std::optional<std::string> key_in_edit_text(Console& console, const std::string& caption, const std::string& text,
                                            const std::optional<std::string>& given) {
    // Given text skips the dialog and is trimmed the same way a save trims it.
    if (given) return key_in_saved_text(*given);
    edit_with_key_in_dialog(console, caption, text);
    // A closed dialog gives nothing; otherwise the result is the text on_key_in_button already
    // trimmed.
    if (console.state.dialogs.cancelled()) return std::nullopt;
    return console.key_in_dialog.Text1.text();
}

std::optional<std::string> port_dialog_edit_text(Console& console, const std::string& prompt, const std::string& text,
                                                 int port, const std::optional<std::string>& given) {
    if (given) return port_dialog_saved_text(*given);
    edit_with_port_dialog(console, prompt, text, port);
    if (console.state.dialogs.cancelled()) return std::nullopt;
    return console.port_dialog.Text1.text();
}

Outcome edit_cancelled() { return Outcome::cancelled("the dialog was closed without saving"); }

void pause_link_watch(Console& console) {
    console.main.LinkTimer.set_enabled(false);
    // The flag marks the watch as off, so it is not restarted until resume_link_watch.
    console.state.link_watch_paused = true;
}

void resume_link_watch(Console& console) {
    console.state.link_watch_paused = false;
    // The timer is rearmed only for an open serial link; for any other link, only the flag is
    // cleared.
    if (console.state.link_mode != LinkType::serial || !console.serial.port_open()) return;
    console.main.LinkTimer.set_enabled(false);
    console.main.LinkTimer.set_enabled(true);
}

void wait_while_busy(Console& console) {
    EventLoop& loop = console.loop;
    const double end = loop.monotonic_seconds() + busyWaitLimitSeconds;
    while (console.state.serial_link.busy()) {
        const double now = loop.monotonic_seconds();
        // Returns at the deadline even if the link is still busy.
        if (now >= end) return;
        // Waits at most the time left, plus 1 ms so the wait is never 0. For example, 0.0004 s
        // left gives 0 + 1 = 1 ms.
        loop.process_events(static_cast<int>((end - now) * 1000.0) + 1);
    }
}

}  // namespace talvern

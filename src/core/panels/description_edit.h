#pragma once

#include <optional>
#include <string>

#include "core/state/operation.h"

namespace talvern {

class Console;

// The description dialogs' own behaviour.
void on_key_in_button(Console& console);  // KeyInDialog "Edit"/"Save"
void on_key_in_close(Console& console);   // KeyInDialog's close box
void on_port_dialog_button(Console& console);
void on_port_dialog_close(Console& console);

// Prepares KeyInDialog with `caption` and `text` and shows it modally.
void edit_with_key_in_dialog(Console& console, const std::string& caption, const std::string& text);
// Prepares PortDialog with the frame caption `prompt`, `text` and the port
// it edits, and shows it modally.
void edit_with_port_dialog(Console& console, const std::string& prompt, const std::string& text, int port);

// What "Save" keeps of a typed text: KeyInDialog its first ten characters,
// PortDialog those padded with blanks to ten.
std::string key_in_saved_text(const std::string& typed);
std::string port_dialog_saved_text(const std::string& typed);

// The text an edit writes: the one `given`, as "Save" keeps it, else the one
// the operator saves in the dialog; nothing when the dialog is closed unsaved.
std::optional<std::string> key_in_edit_text(Console& console, const std::string& caption, const std::string& text,
                                            const std::optional<std::string>& given);
std::optional<std::string> port_dialog_edit_text(Console& console, const std::string& prompt, const std::string& text,
                                                 int port, const std::optional<std::string>& given);
// The outcome of an edit whose dialog was closed unsaved.
Outcome edit_cancelled();

// Pauses link supervision: received chunks no longer re-arm LinkTimer.
void pause_link_watch(Console& console);
// The link watch runs again from now, so a command whose reply never comes
// ends in the disconnect dialog as any other silence does.
void resume_link_watch(Console& console);
// Waits, letting events run, until no request is outstanding; a hub that
// never answers holds the wait at most one supervision interval.
void wait_while_busy(Console& console);

}  // namespace talvern

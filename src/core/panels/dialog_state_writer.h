#pragma once

#include "core/state/dialog_state.h"

namespace talvern {

// The description dialogs' hold on their state: the one way DialogState changes.
class DialogStateWriter {
public:
    explicit DialogStateWriter(DialogState& state) : s_(state) {}

    void set_edit_armed(bool armed) { s_.edit_armed_ = armed; }
    void set_saved(bool saved) { s_.saved_ = saved; }
    void set_cancelled(bool cancelled) { s_.cancelled_ = cancelled; }
    void set_port_index(int port) { s_.port_index_ = port; }

private:
    DialogState& s_;
};

}  // namespace talvern

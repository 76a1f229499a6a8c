#pragma once

namespace talvern {

class DialogStateWriter;

// What the description dialogs (KeyInDialog, PortDialog) leave for their
// callers; written by the dialogs alone.
class DialogState {
public:
    bool edit_armed() const { return edit_armed_; }  // the button reads "Save"
    bool saved() const { return saved_; }            // PortDialog accepted its text
    bool cancelled() const { return cancelled_; }    // closed with the close box
    int port_index() const { return port_index_; }   // PortDialog: the port being edited

private:
    friend class DialogStateWriter;

    bool edit_armed_ = false;
    bool saved_ = false;
    bool cancelled_ = false;
    int port_index_ = 0;
};

}  // namespace talvern

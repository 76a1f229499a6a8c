#pragma once

#include "qt/form_dialog.h"

namespace talvern {
class KeyInDialog;
class PortDialog;
}  // namespace talvern

namespace talvern::qt {

// The description dialog of the serial link: a frame with the text box and
// the "Edit"/"Save" button; its caption comes from the caller.
class KeyInDialogView : public FormDialog {
public:
    KeyInDialogView(KeyInDialog& form, QWidget* owner);
};

// The description dialog of the SNMP link.
class PortDialogView : public FormDialog {
public:
    PortDialogView(PortDialog& form, QWidget* owner);
};

}  // namespace talvern::qt

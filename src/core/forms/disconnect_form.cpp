/*
 * Builds the unit-disconnected dialog around a fixed warning text that the operator cannot edit.
 */
#include "core/forms/disconnect_form.h"

namespace talvern {

// Sixty-eight blanks form a padding line between the warning and the advice to check power and
// cable.
const std::string DisconnectForm::warningText = "Warning !!    Unit Disconnected !!    \r\n" + std::string(68, ' ') +
                                                "\r\nPlease Check AC Power and Cable is OK .\r\n";

DisconnectForm::DisconnectForm() : Form("DisConnectDialog", "Talvern GUI") {
    Text1.set_enabled(false);
    Text1.set_locked(true);
}

}  // namespace talvern

/*
 * Builds both description dialogs: the SNMP one captioned with the application title, the serial
 * one uncaptioned.
 */
#include "core/forms/description_dialogs.h"

#include "core/forms/main_form.h"

namespace talvern {

KeyInDialog::KeyInDialog() : Form("KeyInDialog", "") {}

PortDialog::PortDialog() : Form("PortDialog", MainForm::applicationTitle) {}

}  // namespace talvern

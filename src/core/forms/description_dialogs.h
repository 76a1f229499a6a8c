#pragma once

#include <string>

#include "core/forms/controls.h"

namespace talvern {

// A text of at most this many characters names a port or the unit.
constexpr std::size_t descriptionLength = 10;

// The description dialog of the serial link: its caller sets its caption.
class KeyInDialog : public Form {
public:
    KeyInDialog();

    Frame Frame1{"Frame1", "Max.10 Characters"};
    TextBox Text1{"Text1"};
    Button Command1{"Command1", "Save"};
};

// The description dialog of the SNMP link; the caption of its frame says
// whether it edits a port's description or the unit's name.
class PortDialog : public Form {
public:
    PortDialog();

    static constexpr const char* portPrompt = "Please Enter Port Description Max.10 Char.";
    static constexpr const char* systemPrompt = "Please Enter System Name/ID. Max.10 Char.";

    Frame Frame1{"Frame1", portPrompt};
    TextBox Text1{"Text1"};
    Button Command1{"Command1", "Save"};
};

}  // namespace talvern

#pragma once

#include <string>

#include "core/forms/controls.h"

namespace talvern {

// The unit-disconnected dialog: the hub stopped answering.
class DisconnectForm : public Form {
public:
    DisconnectForm();

    static const std::string warningText;

    Frame Frame1{"Frame1", "Message"};
    TextBox Text1{"Text1", warningText};
    Button Command1{"Command1", "Wait 5 sec. &&  Continue "};
    Button Command2{"Command2", "Exit Talvern GUI"};
};

}  // namespace talvern

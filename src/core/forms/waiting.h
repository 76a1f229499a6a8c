#pragma once

#include "core/forms/controls.h"

namespace talvern {

// The countdown window: a label saying what the operator waits for and the
// seconds left, counted down by its own timer.
class Waiting : public Form {
public:
    explicit Waiting(EventLoop& loop);

    Frame Frame1{"Frame1", ""};
    Label Label1{"Label1", ""};
    TextBox Text1{"Text1"};
    Timer WaitingTimer;
};

}  // namespace talvern

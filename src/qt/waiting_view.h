#pragma once

#include "qt/form_dialog.h"

namespace talvern {
class Waiting;
}

namespace talvern::qt {

// The countdown window: no close box; it closes itself when the count ends.
class WaitingView : public FormDialog {
public:
    WaitingView(Waiting& form, QWidget* owner);
};

}  // namespace talvern::qt

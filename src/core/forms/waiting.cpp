/*
 * Builds the countdown window: no close box, a read-only seconds box, and a timer ticking every
 * countdownTickMs.
 */
#include "core/forms/waiting.h"

#include "core/forms/main_form.h"
#include "core/state/link_constants.h"

namespace talvern {

Waiting::Waiting(EventLoop& loop)
    : Form("Waiting", MainForm::applicationTitle), WaitingTimer(loop, "WaitingTimer", countdownTickMs) {
    set_close_box(false);
    Text1.set_enabled(false);
}

}  // namespace talvern

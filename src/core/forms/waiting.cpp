#include "core/forms/waiting.h"

#include "core/forms/main_form.h"

namespace talvern {

Waiting::Waiting(EventLoop& loop)
    : Form("Waiting", MainForm::applicationTitle), WaitingTimer(loop, "WaitingTimer", 1000) {
    set_close_box(false);
    Text1.set_enabled(false);
}

}  // namespace talvern

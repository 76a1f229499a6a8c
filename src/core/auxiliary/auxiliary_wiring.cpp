/*
 * Sets the handlers for Reset GUI, About, the countdown timer, the progress window's Command1 and
 * the About dialog's OK, which only hides that dialog. Each lambda holds the console's address.
 */
#include "core/auxiliary/auxiliary_wiring.h"

#include "core/auxiliary/about_box.h"
#include "core/auxiliary/countdown.h"
#include "core/auxiliary/progress.h"
#include "core/auxiliary/reset_gui.h"
#include "core/console/console.h"

namespace talvern {

void wire_auxiliary_windows(Console& console) {
    Console* c = &console;
    console.main.Reset_GUI.on_click = [c] { reset_gui(*c); };
    console.main.AboutMe.on_click = [c] { show_about_box(*c); };
    console.waiting.WaitingTimer.on_tick = [c] { on_waiting_tick(*c); };
    console.process_form.Command1.on_click = [c] { on_progress_cancel(*c); };
    console.about_dialog.OKButton.on_click = [c] { c->about_dialog.hide(); };
}

}  // namespace talvern

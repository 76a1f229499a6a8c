/*
 * Builds the progress window with no close box and a bar ranging from 0 to 24.
 */
#include "core/forms/process_form.h"

#include "core/forms/main_form.h"

namespace talvern {

ProcessForm::ProcessForm() : Form("ProcessForm", MainForm::applicationTitle) {
    set_close_box(false);
    ProgressBar1.set_range(0, progressMax);
}

}  // namespace talvern

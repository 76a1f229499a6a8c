/*
 * Show sets the bar's range to 0 to progressMax and its value, then shows the window without
 * blocking; set only moves the bar. Cancel ends the SNMP batch and hides the window.
 */
#include "core/auxiliary/progress.h"

#include "core/console/console.h"

namespace talvern {

void show_progress(Console& console, int value) {
    ProcessForm& window = console.process_form;
    window.ProgressBar1.set_range(0, ProcessForm::progressMax);
    window.ProgressBar1.set_value(value);
    window.show();
}

void set_progress(Console& console, int value) { console.process_form.ProgressBar1.set_value(value); }

void hide_progress(Console& console) { console.process_form.hide(); }

void on_progress_cancel(Console& console) {
    // Read before end_batch, so the operation is reported cancelled only if a batch was running.
    const bool batch = console.state.snmp.batch_active();
    console.state.snmp.end_batch();
    console.process_form.hide();
    if (batch)
        console.operations.finish(OperationKind::port_control, Outcome::cancelled("the port control was cancelled"));
}

}  // namespace talvern

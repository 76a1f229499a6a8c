/*
 * Shows the About dialog through the operator host's modal display.
 */
#include "core/auxiliary/about_box.h"

#include "core/console/console.h"
#include "core/platform/operator_host.h"

namespace talvern {

void show_about_box(Console& console) { console.platform.host.show_modal(console.about_dialog); }

}  // namespace talvern

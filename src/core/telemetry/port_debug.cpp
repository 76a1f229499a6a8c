/*
 * Shows a port's debug reading in the main window, scaling each stored count to the value
 * displayed.
 */
#include "core/console/console.h"
#include "core/telemetry/decoders.h"
#include "core/telemetry/number_text.h"

namespace talvern {

void show_port_debug(Console& console, std::size_t p, const PortDebug& debug) {
    MainForm& form = console.main;
    // A count of 24 shows as 48.
    form.PORT_DISC_R[p].set_caption(shortest_text(static_cast<float>(debug.resistance_2ohm) * 2.0F));
    form.PORT_CLASS_1[p].set_caption(shortest_text(static_cast<float>(debug.class_current_dma) / 10.0F));
}

}  // namespace talvern

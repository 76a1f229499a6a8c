/*
 * Copies a port's reported settings into its controls once per reload: after copying, the port's
 * port_settings_loaded flag is set to 255, and any later call returns at once until that flag is
 * cleared again.
 */
#include "core/telemetry/port_settings.h"

#include "core/console/console.h"

namespace talvern {

namespace {

// Maps a flag onto the check-box values the controls take.
int box_value(bool checked) { return checked ? vbChecked : vbUnchecked; }

}  // namespace

void load_port_settings(Console& console, std::size_t p, const PortSettings& settings) {
    std::uint8_t& loaded = console.state.port_settings_loaded[p];
    if (loaded != 0) return;
    MainForm& form = console.main;
    // Its handler unchecks every port's enable box; this port's own box is set next.
    form.sel_24_ports_enable.set_value(vbUnchecked);
    form.PORT_SYS_MGMNT_2[p].set_value(box_value(settings.enabled));
    form.DETECT_LEGACY_1[p].set_value(box_value(settings.legacy_detection));
    // Priorities start at 1 and list indices at 0, so priority 2 selects the second entry.
    form.PORT_SYS_MGMNT_3[p].set_list_index(settings.priority - 1);
    form.PORT_PWR_LMT[p].set_text(std::to_string(settings.power_limit_mw));
    form.BYPASS_DETECTION[p].set_value(box_value(settings.bypass_detection));
    // While power management is on, the two bypass boxes keep whatever state they had.
    if (form.POWER_MANAGEMENT_OFF.checked()) {
        form.BYPASS_CLASSIFICATION[p].set_value(box_value(settings.bypass_classification));
        form.BYPASS_POWERUP[p].set_value(box_value(settings.bypass_powerup));
    }
    loaded = 255;
    form.Port_Description[p].set_text(settings.description);
}

}  // namespace talvern

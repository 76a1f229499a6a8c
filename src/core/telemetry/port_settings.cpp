#include "core/telemetry/port_settings.h"

#include "core/console/console.h"
#include "core/telemetry/reply_fields.h"

namespace talvern {

namespace {

int box_value(bool checked) { return checked ? vbChecked : vbUnchecked; }

}  // namespace

void load_port_settings(Console& console, std::size_t p, const Bytes& reply) {
    std::uint8_t& loaded = console.state.port_settings_loaded[p];
    if (loaded != 0) return;
    MainForm& form = console.main;
    // Its handler unchecks every port's enable box; this port's own box is set next.
    form.sel_24_ports_enable.set_value(vbUnchecked);
    form.PORT_SYS_MGMNT_2[p].set_value(box_value(bit_set(reply[3], 0)));
    form.DETECT_LEGACY_1[p].set_value(box_value(bit_set(reply[3], 5)));
    form.PORT_SYS_MGMNT_3[p].set_list_index((reply[3] & 0xC0) / 64 - 1);
    form.PORT_PWR_LMT[p].set_text(std::to_string(word_at(reply, 4)));
    form.BYPASS_DETECTION[p].set_value(box_value(bit_set(reply[12], 5)));
    if (form.POWER_MANAGEMENT_OFF.checked()) {
        form.BYPASS_CLASSIFICATION[p].set_value(box_value(bit_set(reply[12], 6)));
        form.BYPASS_POWERUP[p].set_value(box_value(bit_set(reply[12], 7)));
    }
    loaded = 255;
    form.Port_Description[p].set_text(text_at(reply, 15));
}

}  // namespace talvern

/*
 * Shows the hub's system reading. The total power and its limit go into the current history entry,
 * the total also into a caption, and the firmware and PoE ID revisions are shown as decimal
 * versions. While a settings reload is pending, the system settings and port count are copied into
 * the controls as well, and the count decides which ports' controls can be used.
 */
#include "core/console/console.h"
#include "core/telemetry/decoders.h"
#include "core/telemetry/number_text.h"

namespace talvern {

namespace {

// Enables the edit button, enable box and description of ports first..last (indices).
void enable_ports(MainForm& form, std::size_t first, std::size_t last, bool enabled) {
    // Both ends are included, so 8 to 23 covers sixteen ports.
    for (std::size_t p = first; p <= last; ++p) {
        form.Command1[p].set_enabled(enabled);
        form.PORT_SYS_MGMNT_2[p].set_enabled(enabled);
        form.Port_Description[p].set_enabled(enabled);
    }
}

// Counts 8, 16 and 24 pick list entries 0, 1 and 2. Any other count picks entry 0 and leaves every
// port's controls as they were.
void show_port_count(MainForm& form, int count) {
    form.SYS_PORT_CNT.set_enabled(true);
    switch (count) {
        case 8:
            form.SYS_PORT_CNT.set_list_index(0);
            // Ports 0 to 7 are left as they are.
            enable_ports(form, 8, 23, false);
            break;
        case 16:
            form.SYS_PORT_CNT.set_list_index(1);
            enable_ports(form, 8, 15, true);
            enable_ports(form, 16, 23, false);
            break;
        case 24:
            form.SYS_PORT_CNT.set_list_index(2);
            enable_ports(form, 0, 23, true);
            break;
        default: form.SYS_PORT_CNT.set_list_index(0); break;
    }
}

void load_system_settings(Console& console, const SystemStatus& status) {
    MainForm& form = console.main;
    const SystemSettings& settings = status.settings;
    // The order matters: the power management handler resets the knock-off
    // box, and the reply's own knock-off bit must win.
    form.POWER_MANAGEMENT_OFF.set_value(settings.power_management_off ? vbChecked : vbUnchecked);
    form.PORT_KNOCKOFF_ENABLE.set_value(settings.port_knockoff ? vbChecked : vbUnchecked);
    form.POWER_LIMIT_WITH_BOTH_SUPPLIES.set_text(std::to_string(settings.limit_both_supplies));
    form.POWER_LIMIT_WITH_SUPPLY_1.set_text(std::to_string(settings.limit_supply_1));
    form.POWER_LIMIT_WITH_SUPPLY_2.set_text(std::to_string(settings.limit_supply_2));
    // The raw count is kept even when it is not 8, 16 or 24.
    console.state.system_port_count = status.port_count;
    show_port_count(form, status.port_count);
    form.System_Name.set_text(settings.name);
}

}  // namespace

void show_system_status(Console& console, const SystemStatus& status) {
    MainForm& form = console.main;
    PowerReading& reading = console.history.current();
    reading.total_dw = status.total_power_dw;
    reading.limit_w = status.settings.limit_both_supplies;
    // Called after the total and limit are stored in the current entry, with the loop's monotonic
    // time.
    console.history.total_read(console.loop.monotonic_seconds());
    form.BOX_PWR.set_caption(shortest_text(static_cast<float>(status.total_power_dw) / 10.0F));
    form.SYSTEM_STATUS.set_caption(std::to_string(status.status_code));
    const unsigned firmware = status.firmware_revision;
    // The high nibble gives the whole part and the low nibble the tenths: 0x23 gives 2 + 0.3,
    // shown as 2.3.
    form.SOFTWARE_VERSION.set_caption(one_decimal_text((firmware & 0x0FU) / 10.0 + (firmware & 0xF0U) / 16.0));
    const unsigned hardware = status.poe_id_revision;
    // The top five bits give the whole part and the low three the tenths: 0x0B gives 1 + 0.3,
    // shown as 1.3.
    form.HARDWARE_VERSION.set_caption(one_decimal_text((hardware & 0x07U) / 10.0 + (hardware & 0xF8U) / 8.0));
    // Settings reach the controls only while a reload is pending; the flag is not cleared here.
    if (console.state.settings_reload_pending) load_system_settings(console, status);
}

}  // namespace talvern

/*
 * Builds the snapshot of the hub from the console's current reading and the window's controls.
 * hub_snapshot takes the hub-wide values, then calls port_snapshot for each reported port; the raw
 * units become base units, and the hub's texts pass through `convert`. detection_status maps a
 * mode code to DetectionStatus, and detection_status_name gives that status its name.
 */
#include "core/ctl/hub_snapshot.h"

#include <algorithm>
#include <charconv>

#include "core/console/console.h"
#include "core/telemetry/decoders.h"

namespace talvern {

namespace {

int whole_number(const std::string& text) {
    int value = 0;
    // from_chars reads the leading digits and leaves 0 when there are none; "15400" gives 15400.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

PortSnapshot port_snapshot(Console& console, std::size_t p, double energy_j, const OutputText& convert) {
    const MainForm& form = console.main;
    const PortReading& reading = console.history.current().ports[p];
    PortSnapshot port;
    port.number = static_cast<int>(p) + 1;
    port.enabled = console.state.port_enable_state[p] == 2;
    port.status = detection_status(reading.mode);
    // The list index plus one, floored at 0: index 1 gives 2, and an index of -1 gives 0.
    port.priority = std::max(form.PORT_SYS_MGMNT_3[p].list_index() + 1, 0);
    // The class is kept only when the class caption differs from classUnknownCaption; otherwise
    // power_class stays empty.
    if (form.PORT_CLASS_2[p].caption() != classUnknownCaption) port.power_class = reading.pd_class;
    port.power_w = reading.power_mw / 1000.0;
    // The raw units scale to base units: voltage_dv 532 gives 53.2 V, and power_mw 15400 gives
    // 15.4 W.
    port.voltage_v = reading.voltage_dv / 10.0;
    port.current_a = reading.current_ma / 1000.0;
    port.limit_w = whole_number(form.PORT_PWR_LMT[p].text()) / 1000.0;
    port.energy_j = energy_j;
    port.description = convert(trimmed_hub_text(form.Port_Description[p].text()));
    return port;
}

}  // namespace

const char* detection_status_name(DetectionStatus status) {
    switch (status) {
        case DetectionStatus::off: return "off";
        case DetectionStatus::discovery_r: return "discovery_r";
        case DetectionStatus::discovery_c: return "discovery_c";
        case DetectionStatus::classification: return "classification";
        case DetectionStatus::ramp_up: return "ramp_up";
        case DetectionStatus::ramp_down: return "ramp_down";
        case DetectionStatus::delivering_power: return "delivering_power";
        case DetectionStatus::fault: return "fault";
        // unknown, and any value outside the enum, falls through to the final "unknown".
        case DetectionStatus::unknown: break;
    }
    return "unknown";
}

DetectionStatus detection_status(int mode) {
    switch (mode) {
        case 0: return DetectionStatus::off;
        case 1: return DetectionStatus::discovery_r;
        case 2: return DetectionStatus::discovery_c;
        case 3: return DetectionStatus::classification;
        case 4: return DetectionStatus::ramp_up;
        case 5: return DetectionStatus::ramp_down;
        case 8: return DetectionStatus::delivering_power;
        case 9: return DetectionStatus::unknown;  // the hub keeps the mode shown before; none was
        // Codes 6 and 7, and any other code not listed, give fault.
        default: return DetectionStatus::fault;
    }
}

HubSnapshot hub_snapshot(Console& console, const std::vector<double>& energy_j, const OutputText& convert) {
    const MainForm& form = console.main;
    const PowerReading& reading = console.history.current();
    HubSnapshot hub;
    hub.up = true;
    hub.name = convert(trimmed_hub_text(form.System_Name.text()));
    hub.firmware_version = form.SOFTWARE_VERSION.caption();
    hub.poe_id_version = form.HARDWARE_VERSION.caption();
    hub.consumption_w = reading.total_dw / 10.0;
    if (reading.limit_w != 0) hub.budget_w = reading.limit_w;
    // The reported port count is clamped to 0 to portCount, so a negative count yields no ports
    // and a larger one yields portCount.
    const auto ports = static_cast<std::size_t>(std::clamp(console.state.system_port_count, 0, portCount));
    for (std::size_t p = 0; p < ports; ++p)
        hub.ports.push_back(port_snapshot(console, p, p < energy_j.size() ? energy_j[p] : 0, convert));
    return hub;
}

}  // namespace talvern

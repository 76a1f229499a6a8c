/*
 * Turns a port's status reading into the window's captions, lamp and tooltip, records it in the
 * current history entry, stores whether the port is enabled and passes the reading's settings to
 * load_port_settings. Mode numbers index a table of displays. Modes 6 and 7 and any mode from 10
 * up show as an error. Mode 9 leaves both the display and the kept mode as they were.
 */
#include <array>

#include "core/console/console.h"
#include "core/telemetry/decoders.h"
#include "core/telemetry/number_text.h"
#include "core/telemetry/port_settings.h"

namespace talvern {

namespace {

struct ModeDisplay {
    const char* tooltip;
    const char* caption;
    Colour lamp;
};

// Indexed by mode number 0 to 8; the null entries at 6 and 7 mark modes with no display of their
// own.
constexpr std::array<ModeDisplay, 9> modeDisplays{{
    {"Port is reset or disabled", "Off", colourRed},
    {"Discovery (R)", "Disc (R)", colourYellow},
    {"Discovery (C)", "Disc (C)", colourYellow},
    {"Classification", "Class", colourYellow},
    {"Power up active port", "RampUp", colourYellow},
    {"Power down active port", "RampDown", colourYellow},
    {nullptr, nullptr, colourRed},
    {nullptr, nullptr, colourRed},
    {"Active sampling current", "Sample(I)", colourGreen},
}};

constexpr ModeDisplay modeError{"Error decoding mode", "ERROR", colourRed};

// Indexed by detected class; classes 6 and 7 show as errors.
constexpr std::array<const char*, 8> classCaptions{"0: 15.4W", "1: 4W",    "2: 7W", "3: 15.4W",
                                                   "4: 15.4W", "5: 15.4W", "Error", "Error"};

// True for modes 0 to 5 and 8: mode 7 passes the size check, but its caption is null, so it falls
// back to modeError.
bool known_mode(std::uint8_t mode) { return mode < modeDisplays.size() && modeDisplays[mode].caption != nullptr; }

// Mode 9 leaves the status display as it was.
void show_mode(MainForm& form, std::size_t p, std::uint8_t mode) {
    if (mode == 9) return;
    const bool known = known_mode(mode);
    const ModeDisplay& display = known ? modeDisplays[mode] : modeError;
    Label& status = form.PORT_STATUS[p];
    // The text colour tells known modes from the error display; the lamp colour comes from the
    // chosen entry.
    status.set_fore_colour(known ? colourGreen : colourRed);
    status.set_tooltip(display.tooltip);
    status.set_caption(display.caption);
    form.Shape1[p].set_colour(display.lamp);
}

// What the history keeps of the port: the values as shown.
void keep_reading(PortReading& reading, const PortStatus& status) {
    reading.power_mw = status.power_mw;
    reading.voltage_dv = status.voltage_dv;
    reading.current_ma = status.current_ma;
    reading.pd_class = status.detected_class;
    if (status.mode != 9) reading.mode = status.mode;
}

}  // namespace

std::string port_mode_caption(std::uint8_t mode) {
    if (mode == 9) return "";
    return known_mode(mode) ? modeDisplays[mode].caption : modeError.caption;
}

void show_port_status(Console& console, std::size_t p, const PortStatus& status, ClassField class_field) {
    MainForm& form = console.main;
    form.PORT_CURRENT[p].set_caption(std::to_string(status.current_ma));
    form.PORT_VOLTAGE[p].set_caption(shortest_text(static_cast<float>(status.voltage_dv) / 10.0F));
    form.PORT_POWER[p].set_caption(std::to_string(status.power_mw));
    // Class 3 shows "3: 15.4W"; a link that carries no class shows the unknown caption instead.
    form.PORT_CLASS_2[p].set_caption(class_field == ClassField::carried ? classCaptions[status.detected_class]
                                                                        : classUnknownCaption);
    show_mode(form, p, status.mode);
    keep_reading(console.history.current().ports[p], status);
    // port_enable_state holds 2 for a port reported on and 1 for one reported off.
    console.state.port_enable_state[p] = status.settings.enabled ? 2 : 1;
    // Runs after history and enable state are updated; it changes controls only the first time
    // after the port's loaded flag was cleared.
    load_port_settings(console, p, status.settings);
}

}  // namespace talvern

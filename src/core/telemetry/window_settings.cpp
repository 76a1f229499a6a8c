/*
 * Reads the settings the operator entered in the main window into the values the hub's frames
 * carry. Numeric fields pass through parse_word. A field it rejects is reported in a message and
 * ends the read with nothing, so no settings come back from a partial read. The calibration
 * request is taken once, and its boxes are cleared.
 */
#include "core/telemetry/window_settings.h"

#include <charconv>

#include "core/console/console.h"

namespace talvern {

namespace {

// Reads a numeric control; tells the operator and returns nothing when the
// text is not a number the frame can carry.
std::optional<std::uint16_t> read_word(Console& console, const TextBox& field, const std::string& what) {
    // An accepted value is returned unchanged; otherwise the message names the field and quotes
    // its text.
    if (auto value = parse_word(field.text())) return value;
    console.message(what + " \"" + field.text() +
                    "\" is not a number from -32768 to 65535, so the request was not sent.");
    return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> parse_word(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts no leading plus, so a single one is skipped here: "+5" reads as 5.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // Rejects trailing characters, empty text and values outside -32768 to 65535: "12a" and
    // "70000" both give nothing.
    if (error != std::errc() || end != last || first == last || value < -32768 || value > 65535) return std::nullopt;
    // Negative values wrap into the upper half: -1 becomes 65535.
    return static_cast<std::uint16_t>(value);
}

std::optional<SystemSettings> system_settings_from_window(Console& console) {
    MainForm& form = console.main;
    const auto total = read_word(console, form.POWER_LIMIT_WITH_BOTH_SUPPLIES, "The total power limit");
    // Each limit is read only when the one before it was accepted, so the operator sees at most
    // one message.
    const auto supply1 =
        total ? read_word(console, form.POWER_LIMIT_WITH_SUPPLY_1, "The supply 1 power limit") : std::nullopt;
    const auto supply2 =
        supply1 ? read_word(console, form.POWER_LIMIT_WITH_SUPPLY_2, "The supply 2 power limit") : std::nullopt;
    // supply2 holds a value only when all three limits were accepted.
    if (!supply2) return std::nullopt;
    SystemSettings settings;
    settings.power_management_off = form.POWER_MANAGEMENT_OFF.checked();
    settings.ac_disconnect = form.AC_DISCONNECT_SELECT.checked();
    settings.port_knockoff = form.PORT_KNOCKOFF_ENABLE.checked();
    settings.limit_both_supplies = *total;
    settings.limit_supply_1 = *supply1;
    settings.limit_supply_2 = *supply2;
    settings.name = form.System_Name.text();
    return settings;
}

Calibration take_calibration_request(MainForm& form) {
    const Calibration calibration{form.CALIBRATE.checked(), form.CALIBRATE_CURRENT.checked()};
    form.CALIBRATE.set_value(vbUnchecked);
    form.CALIBRATE_CURRENT.set_value(vbUnchecked);
    return calibration;
}

std::optional<PortSettings> port_settings_from_window(Console& console, std::size_t p) {
    MainForm& form = console.main;
    const auto limit = read_word(console, form.PORT_PWR_LMT[p], "The power limit of port " + std::to_string(p + 1));
    if (!limit) return std::nullopt;
    const bool management_off = form.POWER_MANAGEMENT_OFF.checked();
    PortSettings settings;
    settings.enabled = form.PORT_SYS_MGMNT_2[p].checked();
    settings.legacy_detection = form.DETECT_LEGACY_1[p].checked();
    // List index 0 is priority 1, the inverse of load_port_settings.
    settings.priority = 1 + form.PORT_SYS_MGMNT_3[p].list_index();
    settings.power_limit_mw = *limit;
    settings.bypass_detection = form.BYPASS_DETECTION[p].checked();
    settings.bypass_classification = management_off && form.BYPASS_CLASSIFICATION[p].checked();
    settings.bypass_powerup = management_off && form.BYPASS_POWERUP[p].checked();
    settings.description = form.Port_Description[p].text();
    return settings;
}

}  // namespace talvern

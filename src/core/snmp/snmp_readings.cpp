/*
 * Turns the agent's answers into the typed SystemStatus and PortStatus values. read_system_status
 * walks the systemObjects table in order, reading each object at instance 0 and passing the text
 * to that entry's take function; it returns nothing once link_changes has moved during the pass.
 * read_port_status reads a fixed series of port objects at instance p + 1. Numbers go through
 * field_number with the field's maximum, a clamped number is logged through note_clamped, and
 * texts become ten-byte fields.
 */
#include "core/snmp/snmp_readings.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/snmp/snmp_conversions.h"
#include "core/snmp/snmp_exchange.h"
#include "core/snmp/snmp_session_writer.h"

namespace talvern {

namespace {

constexpr int systemInstance = 0;
constexpr std::size_t textFieldLength = 10;

void note_clamped(Console& console, const std::string& name, int instance, const std::string& text, unsigned to) {
    log_message(console, name + "." + std::to_string(instance) + " = " + text + " does not fit its field; taken as " +
                             std::to_string(to));
}

// field_number limits the number to `max` and reports whether it had to; the value logged and
// returned is the one field_number gave.
unsigned fitted(Console& console, const char* name, int instance, const std::string& text, unsigned max) {
    const FieldValue field = field_number(text, max);
    if (field.clamped) note_clamped(console, name, instance, text, field.value);
    return field.value;
}

std::uint16_t word(Console& console, const char* name, int instance, const std::string& text) {
    return static_cast<std::uint16_t>(fitted(console, name, instance, text, 65535));
}

std::uint8_t byte(Console& console, const char* name, int instance, const std::string& text) {
    return static_cast<std::uint8_t>(fitted(console, name, instance, text, 255));
}

// The first ten characters of an answer, padded with zero bytes.
std::string text_field(const std::string& text) {
    std::string field(textFieldLength, '\0');
    // The replaced span and the inserted text have the same length, so the field stays ten bytes:
    // "hub" gives "hub" and seven zero bytes, and a fifteen-character answer keeps its first ten.
    field.replace(0, std::min(text.size(), textFieldLength), text, 0, textFieldLength);
    return field;
}

// "poeSystemNumberOfChannel" sets the port count and enables those ports' controls.
void take_port_count(Console& console, const std::string& text) {
    MainForm& form = console.main;
    // The control shows the raw answer, even when the count below is clamped.
    form.SYS_PORT_CNT.set_text(text);
    const FieldValue count = field_number(text, portCount);
    if (count.clamped) note_clamped(console, "poeSystemNumberOfChannel", systemInstance, text, count.value);
    console.state.system_port_count = static_cast<int>(count.value);
    // With an answer of "8", ports 0 to 7 get their controls enabled; controls of later ports are
    // not disabled here.
    for (std::size_t p = 0; p < count.value; ++p) {
        form.Command1[p].set_enabled(true);
        form.PORT_SYS_MGMNT_2[p].set_enabled(true);
        form.Port_Description[p].set_enabled(true);
    }
}

// The unit's objects in the order they are read, each with the field its answer fills.
struct SystemObject {
    const char* name;
    void (*take)(Console& console, SystemStatus& status, const char* name, const std::string& text);
};

// The order matters: the firmware byte and the port controls take effect as soon as their objects
// are read, before the rest of the pass.
const SystemObject systemObjects[] = {
    {"poeSystemControlBothPower",
     [](Console& c, SystemStatus& s, const char* n, const std::string& t) {
         s.settings.limit_both_supplies = word(c, n, systemInstance, t);
     }},
    {"poeSystemControlACPower",
     [](Console& c, SystemStatus& s, const char* n, const std::string& t) {
         s.settings.limit_supply_1 = word(c, n, systemInstance, t);
     }},
    {"poeSystemControlDCPower",
     [](Console& c, SystemStatus& s, const char* n, const std::string& t) {
         s.settings.limit_supply_2 = word(c, n, systemInstance, t);
     }},
    {"poeSystemConsumptionPower", [](Console& c, SystemStatus& s, const char* n,
                                     const std::string& t) { s.total_power_dw = word(c, n, systemInstance, t); }},
    {"poeSystemFirmwareVersion",
     [](Console& c, SystemStatus& s, const char*, const std::string& t) {
         s.firmware_revision = version_digits(t, 16);
         // The revision also goes straight into the session, not only into the returned status.
         SnmpSessionWriter(c.state.snmp).set_firmware_byte(s.firmware_revision);
     }},
    {"poeSystemHWVersion",
     [](Console&, SystemStatus& s, const char*, const std::string& t) { s.poe_id_revision = version_digits(t, 8); }},
    {"poeSystemNumberOfChannel",
     [](Console& c, SystemStatus& s, const char* n, const std::string& t) {
         // The port count is kept twice: as a byte (up to 255) in the status, and limited to
         // portCount by take_port_count for the console.
         s.port_count = byte(c, n, systemInstance, t);
         take_port_count(c, t);
     }},
    {"poeSystemDescription",
     [](Console&, SystemStatus& s, const char*, const std::string& t) { s.settings.name = text_field(t); }},
};

// Whether an object answered with the value 2 (enabled).
bool switched_on(Console& console, const char* name, int instance) {
    std::string text;
    // A failed read counts as off.
    return read_object(console, name, instance, false, text) && leading_number(text) == 2;
}

}  // namespace

std::optional<SystemStatus> read_system_status(Console& console) {
    const unsigned link = console.state.link_changes;
    SystemStatus status;
    // An unanswered description stays ten zero bytes; other unanswered fields stay at their
    // defaults.
    status.settings.name = text_field("");
    std::string text;
    for (const SystemObject& object : systemObjects) {
        const bool read = read_object(console, object.name, systemInstance, false, text);
        // Checked after each read, answered or not; effects already taken, such as the firmware
        // byte or enabled controls, are not undone.
        if (console.state.link_changes != link) return std::nullopt;
        if (read) object.take(console, status, object.name, text);
    }
    return status;
}

PortStatus read_port_status(Console& console, int p) {
    // Port 0 is read at instance 1.
    const int instance = p + 1;
    PortStatus status;
    PortSettings& settings = status.settings;
    settings.description = text_field("");
    // Mode 1 stands when the detection status does not answer.
    status.mode = 1;
    settings.enabled = switched_on(console, "poePortPowerEnable", instance);
    // The classification and detection switches are read for the log: no
    // control shows them.
    switched_on(console, "poePortPowerClassifications", instance);
    switched_on(console, "poePortPowerDetectionControl", instance);
    std::string text;
    if (read_object(console, "poePortPowerPriority", instance, false, text)) {
        const long priority = leading_number(text);
        // A priority outside 1 to 3 leaves the default in place.
        if (priority >= 1 && priority <= 3) settings.priority = static_cast<int>(priority);
    }
    settings.legacy_detection = true;
    if (read_object(console, "poePortControlMaxPower", instance, false, text))
        settings.power_limit_mw = word(console, "poePortControlMaxPower", instance, text);
    if (read_object(console, "poePortPower", instance, false, text))
        status.power_mw = word(console, "poePortPower", instance, text);
    if (read_object(console, "poePortVoltage", instance, false, text))
        status.voltage_dv = static_cast<std::uint16_t>(voltage_digits(text));
    if (read_object(console, "poePortCurrent", instance, false, text))
        status.current_ma = word(console, "poePortCurrent", instance, text);
    if (read_object(console, "poePortDetectionStatus", instance, false, text))
        status.mode = byte(console, "poePortDetectionStatus", instance, text);
    // The description is the only port object read with the slow wait_loop3.
    if (read_object(console, "poePortDescription", instance, true, text)) settings.description = text_field(text);
    return status;
}

}  // namespace talvern

#include "core/snmp/snmp_cycle.h"

#include <algorithm>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/platform/event_loop.h"
#include "core/snmp/snmp_actions.h"
#include "core/snmp/snmp_conversions.h"
#include "core/snmp/snmp_exchange.h"
#include "core/snmp/snmp_session_writer.h"
#include "core/state/link_constants.h"
#include "core/telemetry/decoders.h"

namespace talvern {

namespace {

constexpr int frameSize = 29;
constexpr int systemInstance = 0;

enum class Packing { split16, firmware, hardware, byte8, text10, voltage };

struct ObjectSlot {
    const char* name;
    Packing packing;
    int at;  // first byte of decode_frame
};

constexpr ObjectSlot systemObjects[] = {
    {"poeSystemControlBothPower", Packing::split16, 3},  {"poeSystemControlACPower", Packing::split16, 5},
    {"poeSystemControlDCPower", Packing::split16, 7},    {"poeSystemConsumptionPower", Packing::split16, 9},
    {"poeSystemFirmwareVersion", Packing::firmware, 12}, {"poeSystemHWVersion", Packing::hardware, 13},
    {"poeSystemNumberOfChannel", Packing::byte8, 14},    {"poeSystemDescription", Packing::text10, 15},
};

constexpr ObjectSlot portWords[] = {
    {"poePortControlMaxPower", Packing::split16, 4},
    {"poePortPower", Packing::split16, 6},
    {"poePortVoltage", Packing::voltage, 8},
    {"poePortCurrent", Packing::split16, 10},
};

void fresh_frame(LinkState& state, std::uint8_t code, std::uint8_t port) {
    state.decode_frame.assign(frameSize, 0);
    state.decode_frame[0] = code;
    state.decode_frame[2] = port;
}

void note_clamped(Console& console, const std::string& name, int instance, const std::string& text, unsigned to) {
    log_message(console, name + "." + std::to_string(instance) + " = " + text + " does not fit its field; taken as " +
                             std::to_string(to));
}

unsigned fitted(Console& console, const ObjectSlot& slot, int instance, const std::string& text, unsigned max) {
    const FieldValue field = field_number(text, max);
    if (field.clamped) note_clamped(console, slot.name, instance, text, field.value);
    return field.value;
}

void put_word(Bytes& frame, int at, unsigned value) {
    frame[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value / 256);
    frame[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(value % 256);
}

// Packs one answer into decode_frame; returns the packed byte of one-byte fields.
void pack(Console& console, const ObjectSlot& slot, int instance, const std::string& text) {
    Bytes& frame = console.state.decode_frame;
    const auto at = static_cast<std::size_t>(slot.at);
    switch (slot.packing) {
        case Packing::split16: put_word(frame, slot.at, fitted(console, slot, instance, text, 65535)); break;
        case Packing::voltage: put_word(frame, slot.at, voltage_digits(text)); break;
        case Packing::firmware: frame[at] = version_digits(text, 16); break;
        case Packing::hardware: frame[at] = version_digits(text, 8); break;
        case Packing::byte8: frame[at] = static_cast<std::uint8_t>(fitted(console, slot, instance, text, 255)); break;
        case Packing::text10:
            for (std::size_t i = 0; i < 10 && i < text.size(); ++i) frame[at + i] = static_cast<std::uint8_t>(text[i]);
            break;
    }
}

// "poeSystemNumberOfChannel" sets the port count and enables those ports' controls.
void take_port_count(Console& console, const std::string& text) {
    MainForm& form = console.main;
    form.SYS_PORT_CNT.set_text(text);
    const FieldValue count = field_number(text, portCount);
    if (count.clamped) note_clamped(console, "poeSystemNumberOfChannel", systemInstance, text, count.value);
    console.state.system_port_count = static_cast<int>(count.value);
    for (std::size_t p = 0; p < count.value; ++p) {
        form.Command1[p].set_enabled(true);
        form.PORT_SYS_MGMNT_2[p].set_enabled(true);
        form.Port_Description[p].set_enabled(true);
    }
}

// Bits of byte 3: enable, classification and detection switches, priority.
void read_port_switches(Console& console, int instance) {
    std::uint8_t& flags = console.state.decode_frame[3];
    std::string text;
    if (read_object(console, "poePortPowerEnable", instance, false, text) && leading_number(text) == 2) flags = 1;
    if (read_object(console, "poePortPowerClassifications", instance, false, text) && leading_number(text) == 2)
        flags += 2;
    if (read_object(console, "poePortPowerDetectionControl", instance, false, text) && leading_number(text) == 2)
        flags += 4;
    if (read_object(console, "poePortPowerPriority", instance, false, text)) {
        const long priority = leading_number(text);
        if (priority >= 1 && priority <= 3) flags += static_cast<std::uint8_t>(priority * 64);
    }
    flags += 32;
}

void read_port(Console& console, int p) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    const auto index = static_cast<std::size_t>(p);
    const int instance = p + 1;
    form.Legacy_Label.set_visible(form.DETECT_LEGACY_1[index].checked());
    const unsigned link = state.link_changes;
    state.serial_link.set_port_read_index(static_cast<std::uint8_t>(p));
    fresh_frame(state, 5, static_cast<std::uint8_t>(p));
    state.decode_frame[14] = 1;

    read_port_switches(console, instance);
    std::string text;
    for (const ObjectSlot& slot : portWords)
        if (read_object(console, slot.name, instance, false, text)) pack(console, slot, instance, text);
    state.decode_frame[12] = state.decode_frame[13] = 0;
    const ObjectSlot status{"poePortDetectionStatus", Packing::byte8, 14};
    if (read_object(console, status.name, instance, false, text)) pack(console, status, instance, text);
    const ObjectSlot description{"poePortDescription", Packing::text10, 15};
    if (read_object(console, description.name, instance, true, text)) pack(console, description, instance, text);
    // Readings of a link that Set Link has closed in between are not shown.
    if (state.link_changes != link) return;
    decode_port_status(console, p, ClassField::absent);

    if (read_object(console, "poePortResistance", instance, true, text) && state.link_changes == link)
        form.PORT_DISC_R[index].set_caption(text);
}

// The end of a port pass: every port was read and served.
void finish_port_pass(Console& console) { finish_snmp_actions(console); }

}  // namespace

void snmp_system_pass(Console& console) {
    LinkState& state = console.state;
    fresh_frame(state, 4, 0);
    SnmpSessionWriter(state.snmp).set_port(-1);
    console.main.SnmpTimer.set_enabled(false);
    const unsigned link = state.link_changes;
    std::string text;
    for (const ObjectSlot& slot : systemObjects) {
        const bool read = read_object(console, slot.name, systemInstance, false, text);
        if (state.link_changes != link) return;
        if (!read) continue;
        pack(console, slot, systemInstance, text);
        if (slot.packing == Packing::firmware) SnmpSessionWriter(state.snmp).set_firmware_byte(state.decode_frame[12]);
        if (slot.packing == Packing::byte8) take_port_count(console, text);
    }
    state.decode_frame[11] = 0;
    decode_system_status(console);
    state.port_settings_loaded[0] = 0;
}

void snmp_port_pass(Console& console) {
    LinkState& state = console.state;
    console.main.SnmpTimer.set_enabled(false);
    const unsigned link = state.link_changes;
    SnmpSessionWriter session(state.snmp);
    for (session.set_port(0); state.snmp.port() < std::min(state.system_port_count, portCount);
         session.set_port(state.snmp.port() + 1)) {
        read_port(console, state.snmp.port());
        if (state.link_changes != link) return;
        serve_snmp_action(console);
        if (state.link_changes != link) return;
        if (state.snmp.batch_active()) update_batch_progress(console, state.snmp.port());
    }
    // Every port is read: the pass's readings are complete.
    if (!console.ended() && state.link_mode == LinkType::snmp) console.history.add(console.loop.wall_time());
    finish_port_pass(console);
}

void on_snmp_timer_tick(Console& console) {
    LinkState& state = console.state;
    if (state.snmp_polling_off) return;
    SnmpSessionWriter session(state.snmp);
    session.set_pass(state.snmp.pass() + 1);
    if (state.snmp.pass() > 1) session.set_pass(state.snmp.firmware_byte() != 0 ? 2 : 1);
    const unsigned link = state.link_changes;
    if (state.snmp.pass() == 1)
        snmp_system_pass(console);
    else
        snmp_port_pass(console);
    // A Set Link inside the pass has set the timer for the link it chose.
    if (console.ended() || state.link_changes != link) return;
    Timer& timer = console.main.SnmpTimer;
    timer.set_interval(snmpPassIntervalMs);
    timer.set_enabled(true);
}

}  // namespace talvern

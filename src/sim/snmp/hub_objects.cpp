/*
 * Holds the hub's MIB as a static table of HubObject entries. Each entry pairs an identifier below
 * poeSystem or poePortEntry with a syntax, an allowed range, and plain function pointers that read
 * or write a HubModel. A request passes through find_hub_instance to get the object and instance,
 * and through hub_instance_exists to check the instance against the hub's port count. It then goes
 * either to read_hub_object, or to check_hub_write followed by apply_hub_write. The read and apply
 * steps turn the 1-based instance into the 0-based port index the table's functions take.
 */
#include "sim/snmp/hub_objects.h"

#include <charconv>

namespace talvern::sim {

namespace {

HubValue number(long value) { return {ObjectSyntax::integer, value, {}}; }
HubValue text(std::string value) { return {ObjectSyntax::text, 0, std::move(value)}; }

// MIB switches: 2 enabled, 1 disabled.
HubValue switch_value(bool on) { return number(on ? 2 : 1); }
// Only 2 counts as on. check_hub_write limits these objects to 1 and 2 before any write gets here.
bool switched_on(const HubValue& value) { return value.number == 2; }

// "major.minor", the form managers turn back into the revision byte.
HubValue revision(unsigned major, unsigned minor) { return text(std::to_string(major) + "." + std::to_string(minor)); }

// Tenths of a volt as volts with one decimal: 482 gives "48.2", 0 gives "0.0".
HubValue volts(unsigned tenths) { return text(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)); }

// Cuts the value to 16 bits. For every object that uses this, the 0 to 65535 range check in
// check_hub_write runs first.
std::uint16_t u16(const HubValue& value) { return static_cast<std::uint16_t>(value.number); }

// Reads the settings, changes one field and writes them back. set_system takes a whole
// SystemSettings, so the copy keeps every other field as it was.
template <typename Change>
void change_system(HubModel& hub, Change change) {
    SystemSettings settings = hub.system();
    change(settings);
    hub.set_system(settings);
}

template <typename Change>
void change_port(HubModel& hub, int port, Change change) {
    PortSettings settings = hub.port_settings(port);
    change(settings);
    hub.set_port_settings(port, settings);
}

// Short names used only in the table below.
constexpr auto S = ObjectScope::system;
constexpr auto P = ObjectScope::port;
constexpr auto I = ObjectSyntax::integer;
constexpr auto T = ObjectSyntax::text;

// The fields are, in order: name, scope, sub-identifier, syntax, min, max, read and write. For
// text objects, min and max bound the length, so poeSystemDescription takes 0 to 10 bytes. The
// firmware byte reads as two nibbles, so 0x23 gives "2.3". The PoE ID byte splits into 5 bits and
// 3 bits, so 0x1A gives "3.2".
const std::vector<HubObject> objects = {
    {"poeSystemProductPartNumber", S, 1, T, 0, 32, [](const HubModel& h, int) { return text(h.part_number()); },
     nullptr},
    {"poeSystemFirmwareVersion", S, 2, T, 0, 8,
     [](const HubModel& h, int) { return revision(h.firmware_revision() >> 4, h.firmware_revision() & 0x0FU); },
     nullptr},
    {"poeSystemHWVersion", S, 3, T, 0, 8,
     [](const HubModel& h, int) { return revision(h.poe_id_revision() >> 3, h.poe_id_revision() & 0x07U); }, nullptr},
    {"poeSystemNumberOfChannel", S, 4, I, 0, 255, [](const HubModel& h, int) { return number(h.port_count()); },
     nullptr},
    {"poeSystemDescription", S, 5, T, 0, 10, [](const HubModel& h, int) { return text(h.system_name()); },
     [](HubModel& h, int, const HubValue& v) { h.set_system_name(v.text); }},
    {"poeSystemControlBothPower", S, 6, I, 0, 65535,
     [](const HubModel& h, int) { return number(h.system().limit_both_supplies); },
     [](HubModel& h, int, const HubValue& v) {
         change_system(h, [&](SystemSettings& s) { s.limit_both_supplies = u16(v); });
     }},
    {"poeSystemControlACPower", S, 7, I, 0, 65535,
     [](const HubModel& h, int) { return number(h.system().limit_supply_1); },
     [](HubModel& h, int, const HubValue& v) {
         change_system(h, [&](SystemSettings& s) { s.limit_supply_1 = u16(v); });
     }},
    {"poeSystemControlDCPower", S, 8, I, 0, 65535,
     [](const HubModel& h, int) { return number(h.system().limit_supply_2); },
     [](HubModel& h, int, const HubValue& v) {
         change_system(h, [&](SystemSettings& s) { s.limit_supply_2 = u16(v); });
     }},
    {"poeSystemConsumptionPower", S, 9, I, 0, 65535, [](const HubModel& h, int) { return number(h.total_power_dw()); },
     nullptr},
    {"poeSystemAllPortPowerEnable", S, 10, I, 1, 2,
     [](const HubModel& h, int) { return switch_value(h.all_ports_enabled()); },
     [](HubModel& h, int, const HubValue& v) { h.set_all_ports_enabled(switched_on(v)); }},
    {"poeSystemActionHubReset", S, 11, I, 0, 1, [](const HubModel&, int) { return number(0); },
     [](HubModel& h, int, const HubValue& v) {
         // The action objects always read 0. Writing 0 passes the check and does nothing, while
         // writing 1 runs the action.
         if (v.number == 1) h.reset();
     }},
    {"poeSystemActionHubRestoreFactoryDefault", S, 12, I, 0, 1, [](const HubModel&, int) { return number(0); },
     [](HubModel& h, int, const HubValue& v) {
         if (v.number == 1) h.restore_factory_defaults();
     }},
    {"poeSystemActionHubSaveConfiguration", S, 13, I, 0, 1, [](const HubModel&, int) { return number(0); },
     [](HubModel& h, int, const HubValue& v) {
         if (v.number == 1) h.save_to_flash();
     }},
    {"poePortPowerEnable", P, 2, I, 1, 2, [](const HubModel& h, int p) { return switch_value(h.port_enabled(p)); },
     [](HubModel& h, int p, const HubValue& v) { h.set_port_enabled(p, switched_on(v)); }},
    {"poePortPowerClassifications", P, 3, I, 1, 2,
     [](const HubModel& h, int p) { return switch_value(!h.port_settings(p).bypass_classification); },
     [](HubModel& h, int p, const HubValue& v) {
         // The value is inverted: the MIB's enabled value (2) means classification is not
         // bypassed.
         change_port(h, p, [&](PortSettings& s) { s.bypass_classification = !switched_on(v); });
     }},
    {"poePortPowerDetectionControl", P, 4, I, 1, 2,
     [](const HubModel& h, int p) { return switch_value(!h.port_settings(p).bypass_detection); },
     [](HubModel& h, int p, const HubValue& v) {
         change_port(h, p, [&](PortSettings& s) { s.bypass_detection = !switched_on(v); });
     }},
    {"poePortPowerPriority", P, 5, I, 0, 3,
     [](const HubModel& h, int p) { return number(static_cast<long>(h.port_priority(p))); },
     [](HubModel& h, int p, const HubValue& v) { h.set_port_priority(p, static_cast<Priority>(v.number)); }},
    {"poePortControlMaxPower", P, 6, I, 0, 65535,
     [](const HubModel& h, int p) { return number(h.port_power_limit_mw(p)); },
     [](HubModel& h, int p, const HubValue& v) { h.set_port_power_limit_mw(p, u16(v)); }},
    {"poePortPower", P, 7, I, 0, 65535, [](const HubModel& h, int p) { return number(h.port_power_mw(p)); }, nullptr},
    {"poePortVoltage", P, 8, T, 0, 8, [](const HubModel& h, int p) { return volts(h.port_voltage_dv(p)); }, nullptr},
    {"poePortCurrent", P, 9, I, 0, 65535, [](const HubModel& h, int p) { return number(h.port_current_ma(p)); },
     nullptr},
    {"poePortDetectionStatus", P, 10, I, 0, 255,
     [](const HubModel& h, int p) { return number(static_cast<long>(h.port_mode(p))); }, nullptr},
    {"poePortDescription", P, 11, T, 0, 10, [](const HubModel& h, int p) { return text(h.port_description(p)); },
     [](HubModel& h, int p, const HubValue& v) { h.set_port_description(p, v.text); }},
    {"poePortResistance", P, 12, I, 0, 131070,
     [](const HubModel& h, int p) { return number(static_cast<long>(h.port_resistance_ohm(p))); }, nullptr},
};

}  // namespace

// ".1.3.6" gives {1, 3, 6}. "1..3", "1.3.", "1.a" and a part too big for unsigned all give an
// empty vector, and so does an empty text, so an empty result does not tell the two cases apart.
std::vector<unsigned> oid_sub_ids(std::string_view text) {
    std::vector<unsigned> sub_ids;
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    while (!text.empty()) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars accepts no sign and no leading space, so "-1" and " 1" fail here.
        if (error != std::errc{} || end == text.data()) return {};
        sub_ids.push_back(value);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) break;
        // Each dot must follow a number and be followed by more text, which rejects a trailing
        // dot.
        if (text.front() != '.' || text.size() == 1) return {};
        text.remove_prefix(1);
    }
    return sub_ids;
}

// Integer values print in decimal and text values as their bytes; the other member is ignored.
std::string HubValue::as_text() const { return syntax == ObjectSyntax::integer ? std::to_string(number) : text; }

const std::vector<HubObject>& hub_objects() { return objects; }

// Linear search by exact, case-sensitive name.
const HubObject* find_hub_object(std::string_view name) {
    for (const HubObject& each : objects)
        if (name == each.name) return &each;
    return nullptr;
}

// Port objects get poePortEntryOid plus "." and the sub-identifier, so poePortPower becomes
// "1.3.6.1.4.1.32473.1.1.2.1.7".
std::string hub_object_oid(const HubObject& object) {
    return std::string(object.scope == ObjectScope::system ? poeSystemOid : poePortEntryOid) + "." +
           std::to_string(object.sub_id);
}

std::optional<HubInstance> find_hub_instance(std::string_view identifier) {
    // The objects' identifiers as numbers, worked out once: every request looks them up.
    static const std::vector<std::vector<unsigned>> object_sub_ids = [] {
        std::vector<std::vector<unsigned>> all;
        for (const HubObject& each : objects) all.push_back(oid_sub_ids(hub_object_oid(each)));
        return all;
    }();
    std::vector<unsigned> wanted = oid_sub_ids(identifier);
    // The last sub-identifier is the instance, and the rest must equal an object's identifier
    // exactly. For example, "...1.1.2.1.7.3" is poePortPower on port 3. Fewer than two parts
    // cannot hold both an object and an instance.
    if (wanted.size() < 2) return std::nullopt;
    const unsigned instance = wanted.back();
    wanted.pop_back();
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (object_sub_ids[i] == wanted) return HubInstance{&objects[i], static_cast<int>(instance)};
    return std::nullopt;
}

bool hub_instance_exists(const HubInstance& at, const HubModel& hub) {
    // Scalars exist only as instance 0, and port objects only as 1 to port_count. A 4-port hub
    // therefore rejects ".0" and ".5" for port objects.
    if (at.object->scope == ObjectScope::system) return at.instance == 0;
    return at.instance >= 1 && at.instance <= hub.port_count();
}

// Callers check hub_instance_exists first. For scalars the index passed is -1, which every system
// read ignores.
HubValue read_hub_object(const HubInstance& at, const HubModel& hub) { return at.object->read(hub, at.instance - 1); }

int check_hub_write(const HubInstance& at, const HubValue& value) {
    const HubObject& object = *at.object;
    // The checks run in this order. A read-only object reports snmpNotWritable even for a value of
    // the wrong type, and a type mismatch is reported before an out-of-range value.
    if (object.write == nullptr) return snmpNotWritable;
    if (value.syntax != object.syntax) return snmpWrongType;
    if (object.syntax == ObjectSyntax::text) {
        const auto length = static_cast<long>(value.text.size());
        // Both bounds are inclusive: a 10-byte description passes, while 11 bytes gives
        // snmpWrongLength.
        return length < object.min || length > object.max ? snmpWrongLength : snmpNoError;
    }
    // For poePortPowerPriority, a value of 4 gives snmpWrongValue and 3 passes.
    return value.number < object.min || value.number > object.max ? snmpWrongValue : snmpNoError;
}

void apply_hub_write(const HubInstance& at, const HubValue& value, HubModel& hub) {
    // Call this only after check_hub_write returned snmpNoError, because write is null for
    // read-only objects.
    at.object->write(hub, at.instance - 1, value);
}

}  // namespace talvern::sim

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/device/hub_model.h"

namespace talvern::sim {

// Error statuses of SNMP replies (the SNMPv2c numbers).
enum SnmpErrorStatus : int {
    snmpNoError = 0,
    snmpNoSuchName = 2,
    snmpNoAccess = 6,
    snmpWrongType = 7,
    snmpWrongLength = 8,
    snmpWrongValue = 10,
    snmpNotWritable = 17,
};

// The objects of the hub's private MIB (talvern.mib), their numeric
// identifiers and the texts of their values. The simulated agent and the
// in-process manager both answer from this table.
enum class ObjectScope { system, port };
enum class ObjectSyntax { integer, text };

// A value as it crosses the wire: a number for integer objects, bytes for
// text objects.
struct HubValue {
    ObjectSyntax syntax = ObjectSyntax::integer;
    long number = 0;
    std::string text;

    // The value as a manager shows it: the decimal number or the bytes.
    std::string as_text() const;
};

struct HubObject {
    const char* name;
    ObjectScope scope;
    unsigned sub_id;  // last sub-identifier below poeSystem or poePortEntry
    ObjectSyntax syntax;
    long min;  // integer objects: the values a set may write; text objects: the lengths
    long max;
    // Reads the value; `port` is the 0-based port index (unused for system objects).
    HubValue (*read)(const HubModel& hub, int port);
    // Writes a checked value; nullptr for read-only objects.
    void (*write)(HubModel& hub, int port, const HubValue& value);
};

// Numeric identifiers (without leading dot) of the scalar group and of the
// port table's entry.
inline constexpr std::string_view poeSystemOid = "1.3.6.1.4.1.32473.1.1.1";
inline constexpr std::string_view poePortEntryOid = "1.3.6.1.4.1.32473.1.1.2.1";

const std::vector<HubObject>& hub_objects();
const HubObject* find_hub_object(std::string_view name);
// The object's identifier without instance, e.g. "1.3.6.1.4.1.32473.1.1.1.4".
std::string hub_object_oid(const HubObject& object);

// The sub-identifiers of a numeric identifier ("1.3.6.1", with or without a
// leading dot); empty when the text is not one.
std::vector<unsigned> oid_sub_ids(std::string_view identifier);

// An object and its instance: 0 for a scalar, the port number (1 to the
// port count) for a port object.
struct HubInstance {
    const HubObject* object;
    int instance;
};
// Splits a numeric identifier with instance ("1.3.6...4.0", with or without
// a leading dot) into object and instance; nullopt for anything else.
std::optional<HubInstance> find_hub_instance(std::string_view identifier);

// Whether the instance exists on this hub.
bool hub_instance_exists(const HubInstance& at, const HubModel& hub);

HubValue read_hub_object(const HubInstance& at, const HubModel& hub);
// The error status a set of `value` gets, snmpNoError when it may be applied.
int check_hub_write(const HubInstance& at, const HubValue& value);
// Applies a write that check_hub_write accepted.
void apply_hub_write(const HubInstance& at, const HubValue& value, HubModel& hub);

}  // namespace talvern::sim

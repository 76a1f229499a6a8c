/*
 * Checks the hub's SNMP object table against the console. Every name the console uses must map to
 * the same identifier as in the MIB files, and reads must render HubModel's state as the texts the
 * console parses. Identifiers must split into object and instance. check_hub_write validates a
 * value before apply_hub_write changes the model. Port objects take instances from 1 up to the
 * port count, each naming model port instance minus one, while system objects take only instance
 * 0.
 */
#include "sim/snmp/hub_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netsnmp/netsnmp_mib_store.h"
#include "snmp/hubsim_agent.h"

namespace talvern::sim {
namespace {

// Every object the console reads or writes, by the name it uses.
const std::vector<std::string> consoleObjects = {
    "poeSystemControlBothPower",
    "poeSystemControlACPower",
    "poeSystemControlDCPower",
    "poeSystemConsumptionPower",
    "poeSystemFirmwareVersion",
    "poeSystemHWVersion",
    "poeSystemNumberOfChannel",
    "poeSystemDescription",
    "poeSystemProductPartNumber",
    "poeSystemActionHubReset",
    "poeSystemActionHubRestoreFactoryDefault",
    "poeSystemActionHubSaveConfiguration",
    "poeSystemAllPortPowerEnable",
    "poePortPowerEnable",
    "poePortPowerClassifications",
    "poePortPowerDetectionControl",
    "poePortPowerPriority",
    "poePortControlMaxPower",
    "poePortPower",
    "poePortVoltage",
    "poePortCurrent",
    "poePortDetectionStatus",
    "poePortDescription",
    "poePortResistance",
};

TEST(HubObjects, TableAndMibFilesGiveEveryObjectTheSameIdentifier) {
    const std::string folder = testing::bin_dir().string();
    NetSnmpMibStore store(folder);
    // Stops at the first file that fails, since every lookup below needs all four.
    for (const char* file : {"SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"})
        ASSERT_TRUE(store.load_mib(folder + "/" + file)) << file;
    // Identifiers in both the store and the table carry no instance arc.
    EXPECT_EQ(store.object_identifier("poeSystemProductPartNumber"), "1.3.6.1.4.1.32473.1.1.1.1");
    EXPECT_EQ(store.object_identifier("poePortDescription"), "1.3.6.1.4.1.32473.1.1.2.1.11");
    for (const std::string& name : consoleObjects) {
        const HubObject* object = find_hub_object(name);
        // find_hub_object gives null for a name outside the table; the ASSERT catches it before
        // the dereference.
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(store.object_identifier(name), hub_object_oid(*object)) << name;
    }
    // With every listed name found, equal sizes leave no table object the console does not use.
    EXPECT_EQ(hub_objects().size(), consoleObjects.size());
    // An unknown name gives an empty identifier, and a missing file gives false.
    EXPECT_EQ(store.object_identifier("poeNoSuchObject"), "");
    EXPECT_FALSE(store.load_mib(folder + "/missing.mib"));
}

// The console's conversions of value texts, written out here as the
// console applies them: the leading number of a text, version digits with
// a factor, and voltage digits.
int leading_number(const std::string& text) {
    // Reads digits from the start and stops at the first non-digit, so "2.3" gives 2 and an empty
    // text gives 0.
    int value = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + text[i] - '0';
    return value;
}
int version_digits(const std::string& text, int factor) {
    // Takes the first character times the factor plus the last character: "2.3" with factor 16
    // gives 2 × 16 + 3 = 35.
    return leading_number(text.substr(0, 1)) * factor + leading_number(text.substr(text.size() - 1));
}
int voltage_digits(const std::string& text) {
    // A text longer than three characters has a two-digit whole part: "48.2" gives 48 × 10 + 2 =
    // 482, while "5.1" gives 51.
    const int head = leading_number(text.size() > 3 ? text.substr(0, 2) : text.substr(0, 1));
    return head * 10 + leading_number(text.substr(text.size() - 1));
}

std::string read_text(const HubModel& hub, const char* name, int instance) {
    return read_hub_object(HubInstance{find_hub_object(name), instance}, hub).as_text();
}

TEST(HubObjects, RevisionTextsConvertBackToTheirBytes) {
    // Majors stay single digits because version_digits reads one leading character. Minors stay
    // below 8 so that the hardware revision, with factor 8, decodes without overlap.
    for (int major = 0; major <= 9; ++major) {
        for (int minor = 0; minor <= 7; ++minor) {
            HubIdentity identity;
            identity.firmware_revision = static_cast<std::uint8_t>(major * 16 + minor);
            identity.poe_id_revision = static_cast<std::uint8_t>(major * 8 + minor);
            const HubModel hub(identity);
            EXPECT_EQ(version_digits(read_text(hub, "poeSystemFirmwareVersion", 0), 16), identity.firmware_revision);
            EXPECT_EQ(version_digits(read_text(hub, "poeSystemHWVersion", 0), 8), identity.poe_id_revision);
        }
    }
    // A default identity reads "2.3", which version_digits turns back into 35.
    EXPECT_EQ(read_text(HubModel{}, "poeSystemFirmwareVersion", 0), "2.3");
}

TEST(HubObjects, VoltageTextsConvertBackToTenthsOfAVolt) {
    for (const std::uint16_t tenths : {482, 51, 570, 100, 999}) {
        HubModel hub;
        hub.attach_device(0, PoweredDevice{2, 3000, tenths, false});
        // Five seconds of model time let the port bring the device up to its voltage before the
        // read.
        hub.advance(5'000'000);
        ASSERT_EQ(hub.port_voltage_dv(0), tenths);
        const std::string text = read_text(hub, "poePortVoltage", 1);
        EXPECT_EQ(voltage_digits(text), tenths) << text;
    }
    // The last port of a default hub has no device and reads "0.0".
    EXPECT_EQ(read_text(HubModel{}, "poePortVoltage", 24), "0.0");
}

TEST(HubObjects, ReadsGiveTheModelsValues) {
    HubIdentity identity;
    identity.port_count = 16;
    identity.part_number = "KRV824U-16X";
    HubModel hub(identity);
    // Model port 4 is read below as instance 5, port 5 as instance 6, and port 6 as instance 7.
    hub.set_port_description(4, "Cam");
    hub.set_port_priority(4, Priority::critical);
    hub.set_port_enabled(5, false);
    PortSettings bypass = hub.port_settings(6);
    bypass.bypass_classification = true;
    hub.set_port_settings(6, bypass);

    EXPECT_EQ(read_text(hub, "poeSystemProductPartNumber", 0), "KRV824U-16X");
    EXPECT_EQ(read_text(hub, "poeSystemNumberOfChannel", 0), "16");
    EXPECT_EQ(read_text(hub, "poeSystemDescription", 0), "KRV824U   ");
    EXPECT_EQ(read_text(hub, "poePortDescription", 5), "Cam       ");
    EXPECT_EQ(read_text(hub, "poePortPowerPriority", 5), "1");
    // A disabled port reads "1" for enable and an enabled one reads "2". A port with
    // bypass_classification reads "1" for classifications, while its detection control stays at
    // "2".
    EXPECT_EQ(read_text(hub, "poePortPowerEnable", 6), "1");
    EXPECT_EQ(read_text(hub, "poePortPowerEnable", 7), "2");
    EXPECT_EQ(read_text(hub, "poePortPowerClassifications", 7), "1");
    EXPECT_EQ(read_text(hub, "poePortPowerDetectionControl", 7), "2");
    // With port 5 disabled, the all-port enable reads "1".
    EXPECT_EQ(read_text(hub, "poeSystemAllPortPowerEnable", 0), "1");
    EXPECT_EQ(read_text(hub, "poePortControlMaxPower", 1), "15400");
    // Port instances run from 1 to the identity's port count of 16, and a system object exists
    // only at instance 0.
    EXPECT_TRUE(hub_instance_exists(HubInstance{find_hub_object("poePortPower"), 16}, hub));
    EXPECT_FALSE(hub_instance_exists(HubInstance{find_hub_object("poePortPower"), 17}, hub));
    EXPECT_FALSE(hub_instance_exists(HubInstance{find_hub_object("poePortPower"), 0}, hub));
    EXPECT_FALSE(hub_instance_exists(HubInstance{find_hub_object("poeSystemHWVersion"), 1}, hub));
}

TEST(HubObjects, IdentifiersSplitIntoObjectAndInstance) {
    // A leading dot is accepted, and the last arc becomes the instance.
    const auto port = find_hub_instance(".1.3.6.1.4.1.32473.1.1.2.1.7.24");
    ASSERT_TRUE(port);
    EXPECT_STREQ(port->object->name, "poePortPower");
    EXPECT_EQ(port->instance, 24);
    const auto system = find_hub_instance("1.3.6.1.4.1.32473.1.1.1.4.0");
    ASSERT_TRUE(system);
    EXPECT_STREQ(system->object->name, "poeSystemNumberOfChannel");
    for (const char* bad :
         {"", ".0", "1.3.6.1.4.1.32473.1.1.1.99.0", "1.3.6.1.4.1.32473.1.1.1.4", "1.3..6", "1.3.6.", "poePortPower.1"})
        EXPECT_FALSE(find_hub_instance(bad)) << bad;
}

// Validation needs no model; each case is checked at instance 3 for port objects and at 0 for
// system objects.
TEST(HubObjects, WritesAreCheckedThenActOnTheModel) {
    struct Case {
        const char* name;
        HubValue value;
        int status;
    };
    const HubValue text10{ObjectSyntax::text, 0, "0123456789"};
    // Enable takes 1 and refuses 0 and 3. Descriptions take up to ten characters, and a text for
    // an integer object is a type error. Max power accepts 65535 and refuses 65536, read-only
    // objects refuse writes, and reset refuses 2.
    const std::vector<Case> cases = {
        {"poePortPowerEnable", {ObjectSyntax::integer, 1, ""}, snmpNoError},
        {"poePortPowerEnable", {ObjectSyntax::integer, 3, ""}, snmpWrongValue},
        {"poePortPowerEnable", {ObjectSyntax::integer, 0, ""}, snmpWrongValue},
        {"poePortPowerEnable", {ObjectSyntax::text, 0, "2"}, snmpWrongType},
        {"poePortDescription", text10, snmpNoError},
        {"poePortDescription", {ObjectSyntax::text, 0, "0123456789A"}, snmpWrongLength},
        {"poePortDescription", {ObjectSyntax::integer, 5, ""}, snmpWrongType},
        {"poePortPowerPriority", {ObjectSyntax::integer, 4, ""}, snmpWrongValue},
        {"poePortControlMaxPower", {ObjectSyntax::integer, 65535, ""}, snmpNoError},
        {"poePortControlMaxPower", {ObjectSyntax::integer, 65536, ""}, snmpWrongValue},
        {"poePortPower", {ObjectSyntax::integer, 1, ""}, snmpNotWritable},
        {"poeSystemProductPartNumber", {ObjectSyntax::text, 0, "X"}, snmpNotWritable},
        {"poeSystemActionHubReset", {ObjectSyntax::integer, 2, ""}, snmpWrongValue},
    };
    for (const Case& each : cases) {
        const HubObject* object = find_hub_object(each.name);
        const HubInstance at{object, object->scope == ObjectScope::port ? 3 : 0};
        EXPECT_EQ(check_hub_write(at, each.value), each.status) << each.name << " " << each.value.as_text();
    }

    HubModel hub;
    // Instance 3 is model port 2, and writing 1 to detection control sets bypass_detection.
    apply_hub_write({find_hub_object("poePortDescription"), 3}, {ObjectSyntax::text, 0, "Desk"}, hub);
    apply_hub_write({find_hub_object("poePortPowerEnable"), 3}, {ObjectSyntax::integer, 1, ""}, hub);
    apply_hub_write({find_hub_object("poePortPowerDetectionControl"), 3}, {ObjectSyntax::integer, 1, ""}, hub);
    apply_hub_write({find_hub_object("poeSystemDescription"), 0}, {ObjectSyntax::text, 0, "Rack 7"}, hub);
    // Descriptions are stored padded with spaces to ten characters, and the system description
    // sets the system name.
    EXPECT_EQ(hub.port_description(2), "Desk      ");
    EXPECT_FALSE(hub.port_enabled(2));
    EXPECT_TRUE(hub.port_settings(2).bypass_detection);
    EXPECT_EQ(hub.system_name(), "Rack 7    ");

    // Writing 2 turns every port on, including port 2, which was disabled above.
    apply_hub_write({find_hub_object("poeSystemAllPortPowerEnable"), 0}, {ObjectSyntax::integer, 2, ""}, hub);
    EXPECT_TRUE(hub.all_ports_enabled());
    apply_hub_write({find_hub_object("poeSystemActionHubSaveConfiguration"), 0}, {ObjectSyntax::integer, 1, ""}, hub);
    // The save keeps "Desk", so this "Unsaved" text is lost when the reset brings back the saved
    // configuration.
    apply_hub_write({find_hub_object("poePortDescription"), 3}, {ObjectSyntax::text, 0, "Unsaved"}, hub);
    apply_hub_write({find_hub_object("poeSystemActionHubReset"), 0}, {ObjectSyntax::integer, 1, ""}, hub);
    EXPECT_EQ(hub.port_description(2), "Desk      ");
    apply_hub_write({find_hub_object("poeSystemActionHubRestoreFactoryDefault"), 0}, {ObjectSyntax::integer, 1, ""},
                    hub);
    // Restoring factory defaults blanks the descriptions to ten spaces and returns the system name
    // to its default.
    EXPECT_EQ(hub.port_description(2), std::string(10, ' '));
    EXPECT_EQ(hub.system_name(), "KRV824U   ");
}

}  // namespace
}  // namespace talvern::sim

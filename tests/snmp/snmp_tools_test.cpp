/*
 * Runs net-snmp's command-line tools against a HubsimAgent. The tests read the system and port
 * objects by MIB name, check that SNMP sets and serial-line writes are each seen from the other
 * side, and check that adding our MIB folder beside the system's MIBs brings no new load errors.
 * Tool output, with stderr merged in, is split into lines so that each requested object's value
 * can be checked by position.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "snmp/hubsim_agent.h"

namespace talvern::testing {
namespace {

// net-snmp's command-line tools, given nothing but our MIB folder: no
// configuration file, no persistent state, no system MIB.
std::string snmp_tool(const std::string& tool, const HubsimAgent& hub, const std::string& community,
                      const std::string& arguments, int& status) {
    // -M with -m ALL loads every MIB in our folder and nothing else; -t 2 -r 0 makes an unanswered
    // request fail after two seconds with no retry; -OqvUe prints each value alone on its own
    // line, without units and with enumerations as numbers, which is why the enable state reads
    // back as "2".
    const std::string command = "env SNMPCONFPATH=/dev/null SNMP_PERSISTENT_DIR=/dev/null MIBS= MIBDIRS= " + tool +
                                " -M " + bin_dir().string() + " -m ALL -v2c -t 2 -r 0 -OqvUe -c " + community + " " +
                                hub.endpoint() + " " + arguments + " 2>&1";
    return run_command(command, status);
}

// A trailing newline adds no empty last line, so N values give exactly N lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
}

// Matches exactly one digit, a dot and one digit, such as "2.3".
bool is_revision(const std::string& text) {
    return text.size() == 3 && std::isdigit(static_cast<unsigned char>(text[0])) && text[1] == '.' &&
           std::isdigit(static_cast<unsigned char>(text[2]));
}

// Appends the byte sum of the frame, high byte first: {0x05, 0x02} adds up to 7, so 0x00 and 0x07
// are appended.
std::vector<std::uint8_t> with_checksum(std::vector<std::uint8_t> frame) {
    unsigned sum = 0;
    for (const std::uint8_t byte : frame) sum += byte;
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return frame;
}

// The index counts from zero, so port_read(2) asks about port 3, as the tests below rely on.
std::vector<std::uint8_t> port_read(int index) { return with_checksum({0x05, static_cast<std::uint8_t>(index)}); }

TEST(SnmpTools, ReadEveryObjectByName) {
    HubsimAgent hub;
    int status = 0;
    const std::vector<std::string> system = lines(snmp_tool(
        "snmpget", hub, "public",
        "poeSystemProductPartNumber.0 poeSystemFirmwareVersion.0 poeSystemHWVersion.0 poeSystemNumberOfChannel.0 "
        "poeSystemDescription.0 poeSystemControlBothPower.0 poeSystemControlACPower.0 poeSystemControlDCPower.0 "
        "poeSystemConsumptionPower.0 poeSystemAllPortPowerEnable.0 poeSystemActionHubReset.0 "
        "poeSystemActionHubRestoreFactoryDefault.0 poeSystemActionHubSaveConfiguration.0",
        status));
    ASSERT_EQ(status, 0);
    // Thirteen names were asked for, so thirteen lines must come back, one value per line.
    ASSERT_EQ(system.size(), 13U);
    EXPECT_EQ(system[0].substr(0, 7), "KRV824U");
    EXPECT_TRUE(is_revision(system[1])) << system[1];
    EXPECT_TRUE(is_revision(system[2])) << system[2];
    EXPECT_EQ(system[3], "24");
    // The description is padded with spaces to ten characters.
    EXPECT_EQ(system[4], "KRV824U   ");
    EXPECT_EQ(system[5], "370");

    // Only the first and the last of the 24 ports are checked.
    for (const char* port : {"1", "24"}) {
        const std::string suffix = std::string(".") + port + " ";
        const std::vector<std::string> values = lines(snmp_tool(
            "snmpget", hub, "public",
            "poePortPowerEnable" + suffix + "poePortPowerClassifications" + suffix + "poePortPowerDetectionControl" +
                suffix + "poePortPowerPriority" + suffix + "poePortControlMaxPower" + suffix + "poePortPower" + suffix +
                "poePortVoltage" + suffix + "poePortCurrent" + suffix + "poePortDetectionStatus" + suffix +
                "poePortDescription" + suffix + "poePortResistance" + suffix,
            status));
        ASSERT_EQ(status, 0);
        ASSERT_EQ(values.size(), 11U) << port;
        EXPECT_EQ(values[0], "2");
        EXPECT_EQ(values[3], "3");
        EXPECT_EQ(values[4], "15400");
        const std::string& volts = values[6];
        // The voltage is printed with a single digit after the point.
        EXPECT_TRUE(volts.size() >= 3 && volts[volts.size() - 2] == '.') << volts;
        EXPECT_EQ(values[9], std::string(10, ' '));
    }
}

TEST(SnmpTools, SetsShowOnTheSerialLineAndSerialWritesShowOverSnmp) {
    HubsimAgent hub({}, true);
    SerialLine serial(hub.serial_link());
    std::vector<std::uint8_t> reply = serial.exchange(port_read(2), 27);
    ASSERT_EQ(reply.size(), 27U);
    EXPECT_EQ(reply[3] & 1, 1) << "port 3 starts enabled";

    int status = 0;
    // The set uses the "private" community; the same set with "public" is refused below.
    const std::string answer =
        snmp_tool("snmpset", hub, "private", "poePortPowerEnable.3 i disabled poePortDescription.3 s 'Cam 3'", status);
    ASSERT_EQ(status, 0) << answer;
    reply = serial.exchange(port_read(2), 27);
    ASSERT_EQ(reply.size(), 27U);
    EXPECT_EQ(reply[3] & 1, 0);
    // Bytes 15 to 24 of the reply hold the ten-character description, padded with spaces.
    EXPECT_EQ(std::string(reply.begin() + 15, reply.begin() + 25), "Cam 3     ");

    std::vector<std::uint8_t> port_write{0x03, 0x04, 0x3F, 0xC1, 0x3C, 0x28, 0x07};
    for (const char c : std::string("Serial 5  ")) port_write.push_back(static_cast<std::uint8_t>(c));
    // Only the length of the 4-byte reply is checked; the write is then proven by reading the
    // description back over SNMP.
    ASSERT_EQ(serial.exchange(with_checksum(port_write), 4).size(), 4U);
    EXPECT_EQ(snmp_tool("snmpget", hub, "public", "poePortDescription.5", status), "Serial 5  \n");

    // The refused set must leave the serial side's port 3 still disabled.
    const std::string refused = snmp_tool("snmpset", hub, "public", "poePortPowerEnable.3 i enabled", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(refused.find("noAccess"), std::string::npos) << refused;
    EXPECT_EQ(serial.exchange(port_read(2), 27)[3] & 1, 0);
}

// An operator's net-snmp tools with our MIB folder added beside the MIBs
// the system installed: a command line without our test environment.
std::string operator_tool(const std::string& command, int& status) {
    // Unlike snmp_tool, MIBS and MIBDIRS are left alone, so the system's default MIB search still
    // applies.
    return run_command("env SNMPCONFPATH=/dev/null SNMP_PERSISTENT_DIR=/dev/null " + command + " 2>&1", status);
}

// The lines of a tool's output that report a MIB that failed to load.
std::set<std::string> mib_errors(const std::string& output) {
    // A line counts as an error when it starts with one of the tool's load-failure words, or
    // contains "Unknown " anywhere.
    std::set<std::string> errors;
    for (const std::string& line : lines(output))
        if (line.find("Cannot ") == 0 || line.find("Did not find") == 0 || line.find("Undefined ") == 0 ||
            line.find("Unlinked ") == 0 || line.find("Bad ") == 0 || line.find("Expected ") == 0 ||
            line.find("Unknown ") != std::string::npos)
            errors.insert(line);
    return errors;
}

TEST(SnmpTools, OurMibFolderBesideTheSystemsAddsNoFailure) {
    int status = 0;
    // The "+" adds our folder to the default MIB directories instead of replacing them.
    const std::string ours = "-M +" + bin_dir().string() + " -m ALL";
    const std::string translated = operator_tool("snmptranslate " + ours + " -On TALVERN-MIB::poePortPower", status);
    EXPECT_EQ(status, 0) << translated;
    EXPECT_NE(translated.find(".1.3.6.1.4.1.32473.1.1.2.1.7\n"), std::string::npos) << translated;
    // Whatever the system's own MIBs lack without our folder, they lack no more with it.
    const std::set<std::string> without = mib_errors(operator_tool("snmptranslate -m ALL -On .1.3.6.1", status));
    // Every error seen with our folder must also be seen without it, and none may name a file in
    // our folder.
    for (const std::string& error : mib_errors(translated)) {
        EXPECT_TRUE(without.count(error) == 1) << error;
        EXPECT_EQ(error.find(bin_dir().string()), std::string::npos) << error;
    }

    HubsimAgent hub;
    const std::string walked =
        operator_tool("snmpwalk -v1 -c public " + ours + " " + hub.endpoint() + " TALVERN-MIB::poeSystem", status);
    EXPECT_EQ(status, 0) << walked;
    EXPECT_NE(walked.find("TALVERN-MIB::poeSystemFirmwareVersion.0 = STRING: 2.3\n"), std::string::npos) << walked;
    EXPECT_NE(walked.find("TALVERN-MIB::poeSystemNumberOfChannel.0 = INTEGER: 24"), std::string::npos) << walked;
}

}  // namespace
}  // namespace talvern::testing

/*
 * Checks parse_hubsim_options and hubsim_usage for the hub simulator program. The parser turns a
 * word list into HubsimOptions: the serial link, SNMP address and communities, pacing, trace, port
 * count, device plant, bootloader state, identity and fault settings. It reports problems in an
 * error text that the tests read. The tests read every option, check defaults and how the device
 * plant is chosen, feed bad command lines that must each produce an error, and check that the
 * usage text names the options.
 */
#include "sim/program/hubsim_options.h"

#include <gtest/gtest.h>

#include "sim/program/plant.h"

namespace talvern::sim {
namespace {

// Wraps the parser so that tests can pass brace lists of words.
ParsedOptions parse(const std::vector<std::string>& arguments) { return parse_hubsim_options(arguments); }

TEST(HubsimOptions, ReadsEveryOption) {
    // Both the separate-value and the --name=value forms appear, including --snmp with a port
    // after a colon.
    const ParsedOptions parsed = parse({"--serial",
                                        "/tmp/hub",
                                        "--snmp=127.0.0.5:1161",
                                        "--read-community",
                                        "r",
                                        "--set-community=s",
                                        "--no-pacing",
                                        "--trace",
                                        "-",
                                        "--ports",
                                        "16",
                                        "--devices",
                                        "2:4:12000,16:0",
                                        "--seed",
                                        "9",
                                        "--bootloader",
                                        "--needs-programming",
                                        "--identify-byte",
                                        "0xF1",
                                        "--part-number",
                                        "krv824U-16",
                                        "--foreign-device",
                                        "--drop",
                                        "0.1",
                                        "--corrupt",
                                        "0.2",
                                        "--garbage",
                                        "0.3",
                                        "--split",
                                        "1",
                                        "--restart",
                                        "0.05",
                                        "--silent-after",
                                        "40",
                                        "--silent-for",
                                        "2.5",
                                        "--snmp-delay",
                                        "300",
                                        "--snmp-mute",
                                        "--restart-time",
                                        "0.5",
                                        "--erase-time",
                                        "0",
                                        "--download-report",
                                        "5"});
    // An empty error means every word was accepted.
    ASSERT_EQ(parsed.error, "");
    const HubsimOptions& o = parsed.options;
    EXPECT_EQ(o.serial_link, "/tmp/hub");
    EXPECT_EQ(o.snmp_address, "127.0.0.5");
    EXPECT_EQ(o.snmp_port, 1161);
    EXPECT_EQ(o.read_community, "r");
    EXPECT_EQ(o.set_community, "s");
    EXPECT_FALSE(o.pacing);
    EXPECT_EQ(o.trace, "-");
    EXPECT_EQ(o.identity.port_count, 16);
    EXPECT_EQ(o.identity.part_number, "krv824U-16");
    EXPECT_TRUE(o.responder.answer_pre_probe);
    ASSERT_EQ(o.plant.size(), 2u);
    // Device ports count from 1 on the command line and from 0 in the plant, so 2 becomes 1 and 16
    // becomes 15.
    EXPECT_EQ(o.plant[0].port, 1);
    EXPECT_EQ(o.plant[0].device.pd_class, 4);
    EXPECT_EQ(o.plant[0].device.draw_mw, 12000);
    EXPECT_EQ(o.plant[1].port, 15);
    // A device given only as port:class draws the typical amount for its class.
    EXPECT_EQ(o.plant[1].device.draw_mw, typical_draw_mw(0));
    EXPECT_TRUE(o.responder.start_in_bootloader);
    EXPECT_TRUE(o.responder.needs_programming);
    // Hex with a 0x prefix is accepted here.
    EXPECT_EQ(o.responder.identify_byte, 0xF1);
    // --download-report 5 sets this flag, while 6 is refused below.
    EXPECT_TRUE(o.responder.download_report_with_status);
    EXPECT_DOUBLE_EQ(o.responder.faults.drop, 0.1);
    EXPECT_DOUBLE_EQ(o.responder.faults.corrupt, 0.2);
    EXPECT_DOUBLE_EQ(o.responder.faults.garbage, 0.3);
    EXPECT_DOUBLE_EQ(o.responder.faults.split, 1);
    EXPECT_DOUBLE_EQ(o.responder.faults.restart, 0.05);
    EXPECT_EQ(o.responder.faults.silent_after, 40u);
    // Times given in seconds become microseconds: 2.5 gives 2'500'000, and --restart-time 0.5
    // below gives 500'000.
    EXPECT_EQ(o.responder.faults.silent_for, 2'500'000);
    // --seed also seeds the fault injector.
    EXPECT_EQ(o.responder.faults.seed, 9u);
    EXPECT_EQ(o.snmp_delay_ms, 300);
    EXPECT_TRUE(o.snmp_mute);
    EXPECT_EQ(o.responder.restart_time, 500'000);
    EXPECT_EQ(o.responder.erase_time, 0);
}

TEST(HubsimOptions, DefaultsAndThePlantChoice) {
    const HubsimOptions plain = parse({"--serial", "/tmp/hub"}).options;
    EXPECT_EQ(plain.read_community, "public");
    EXPECT_EQ(plain.set_community, "private");
    EXPECT_TRUE(plain.pacing);
    // There is no SNMP address unless --snmp is given.
    EXPECT_FALSE(plain.snmp_address);
    EXPECT_EQ(plain.identity.port_count, 24);
    EXPECT_EQ(plain.responder.identify_byte, 0x11);
    // Without --devices or --seed, a default plant of five devices is used.
    EXPECT_EQ(plain.plant.size(), 5u);

    // Without a port after the address, the SNMP port is 161.
    EXPECT_EQ(parse({"--snmp", "127.0.0.5"}).options.snmp_port, 161);
    EXPECT_TRUE(parse({"--serial", "/tmp/hub", "--devices", "none"}).options.plant.empty());
    const auto seeded = parse({"--serial", "/tmp/hub", "--seed", "3"}).options.plant;
    // With a seed and no --devices, the plant is random_plant for that seed and the default 24
    // ports.
    EXPECT_EQ(seeded.size(), random_plant(3, 24).size());
    for (const PlantEntry& entry : seeded) EXPECT_LE(entry.device.draw_mw, typical_draw_mw(entry.device.pd_class));
}

TEST(HubsimOptions, RefusesBadInputWithAReason) {
    // Each entry breaks one rule: a missing value; a port count other than 8, 16 or 24; a
    // probability above 1 or not a number; identify byte 0x10; report level 6; an empty part
    // number; a device port beyond the port count; class 5; a repeated port; an excess draw; SNMP
    // port 0 or a name as port; a host name, an octet of 256 or an empty address; a negative time
    // or seed; a non-integer delay; an unknown option; or a stray word.
    const std::vector<std::vector<std::string>> bad{
        {},
        {"--serial"},
        {"--serial", "/tmp/hub", "--ports", "12"},
        {"--serial", "/tmp/hub", "--drop", "1.5"},
        {"--serial", "/tmp/hub", "--split", "often"},
        {"--serial", "/tmp/hub", "--identify-byte", "0x10"},
        {"--serial", "/tmp/hub", "--download-report", "6"},
        {"--serial", "/tmp/hub", "--part-number", ""},
        {"--serial", "/tmp/hub", "--devices", "25:1"},
        {"--serial", "/tmp/hub", "--devices", "1:5"},
        {"--serial", "/tmp/hub", "--devices", "1:1,1:2"},
        {"--serial", "/tmp/hub", "--devices", "1:1:70000"},
        {"--serial", "/tmp/hub", "--ports", "8", "--devices", "9:1"},
        {"--snmp", "127.0.0.5:0"},
        {"--snmp", "127.0.0.5:http"},
        {"--snmp", "localhost:1161"},
        {"--snmp", "127.0.0.256"},
        {"--snmp", ":1161"},
        {"--serial", "/tmp/hub", "--silent-for", "-1"},
        {"--serial", "/tmp/hub", "--seed", "-4"},
        {"--serial", "/tmp/hub", "--snmp-delay", "1e3"},
        {"--serial", "/tmp/hub", "--colour"},
        {"--serial", "/tmp/hub", "stray"},
    };
    for (const auto& arguments : bad) {
        const ParsedOptions parsed = parse(arguments);
        // Printing the arguments names the failing command line.
        EXPECT_FALSE(parsed.error.empty()) << testing::PrintToString(arguments);
    }
    // --help is reported through the help flag.
    EXPECT_TRUE(parse({"--serial", "/tmp/hub", "--help"}).help);
}

TEST(HubsimOptions, UsageNamesEveryOption) {
    // Only presence in the text is checked, not order or wording.
    const std::string usage = hubsim_usage();
    for (const char* option : {"--serial",
                               "--snmp",
                               "--read-community",
                               "--set-community",
                               "--no-pacing",
                               "--trace",
                               "--ports",
                               "--devices",
                               "--seed",
                               "--bootloader",
                               "--needs-programming",
                               "--identify-byte",
                               "--part-number",
                               "--foreign-device",
                               "--drop",
                               "--corrupt",
                               "--garbage",
                               "--split",
                               "--restart",
                               "--silent-after",
                               "--silent-for",
                               "--snmp-delay",
                               "--snmp-mute",
                               "--restart-time",
                               "--erase-time",
                               "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace talvern::sim

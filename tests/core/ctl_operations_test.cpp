/*
 * Tests the talvern-ctl operations: port lists, command-line checks, port cycling, protected
 * ports, backup and restore, the monitoring check, watch across an outage and the IP scan. Most
 * cases run a CtlRig on both the serial and SNMP links through CtlBothLinks. A CtlRig's each_turn
 * callback samples the simulated hub model on every loop turn, and the run ends early when it
 * returns true. run returns the exit code and leaves the output in out and err for the checks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/ctl/ctl_check.h"
#include "core/ctl/hub_settings.h"
#include "core/ctl/port_list.h"
#include "core/ctl/status_report.h"
#include "core/ctl_rig.h"
#include "core/recording/readings_csv.h"

namespace talvern {
namespace {

using testing::CtlBothLinks;
using testing::CtlLink;
using testing::CtlRig;
constexpr CtlRig::Micros second = CtlRig::second;

INSTANTIATE_TEST_SUITE_P(Links, CtlBothLinks, ::testing::Values(CtlLink::serial, CtlLink::snmp),
                         [](const auto& info) { return info.param == CtlLink::serial ? "Serial" : "Snmp"; });

std::string read_text(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Counts newline characters, so a final line without a trailing newline is not counted.
int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Lists are sorted and duplicates dropped, so "9,1-3,2" gives 1,2,3,9. Ports run from 1 to 24. An
// empty item, a reversed range, an open range or a non-integer each yield an error and no ports.
TEST(CtlPortList, ReadsSinglePortsListsAndRanges) {
    struct Case {
        std::string text;
        std::vector<int> ports;
        std::string error;
    };
    const std::vector<Case> cases{
        {"3", {3}, ""},
        {"3,7", {3, 7}, ""},
        {"1-4", {1, 2, 3, 4}, ""},
        {"9,1-3,2", {1, 2, 3, 9}, ""},
        {"24", {24}, ""},
        {"0", {}, "\"0\" is not a port"},
        {"25", {}, "\"25\" is not a port"},
        {"3,", {}, "\"\" is not a port"},
        {"4-1", {}, "runs backwards"},
        {"1-", {}, "\"1-\" is not a port"},
        {"a", {}, "\"a\" is not a port"},
        {"3.5", {}, "not a port"},
    };
    for (const Case& c : cases) {
        const PortList list = parse_port_list(c.text);
        EXPECT_EQ(list.ports, c.ports) << c.text;
        if (c.error.empty())
            EXPECT_EQ(list.error, "") << c.text;
        else
            EXPECT_NE(list.error.find(c.error), std::string::npos) << c.text << ": " << list.error;
    }
    // protected_ports keeps the selected ports that the protection text names. With selection 1-4
    // and 9, "3, 9-12,x" yields 3 and 9: 10-12 are not selected and "x" adds nothing.
    EXPECT_EQ(protected_ports({1, 2, 3, 4, 9}, "3, 9-12,x"), (std::vector<int>{3, 9}));
    EXPECT_TRUE(protected_ports({1, 2}, "").empty());
}

// Each malformed command line must produce an error containing its expected reason.
TEST(CtlCommandLine, NewCommandsRefuseWhatDoesNotParseWithAReason) {
    struct Case {
        std::vector<std::string> words;
        std::string reason;
    };
    const std::vector<Case> cases{
        {{"--link", "COM1", "port", "3-", "off"}, "a list such as 3,7 or 1-4, or \"all\": \"3-\" is not a port"},
        {{"--link", "COM1", "port", "all", "cycle"}, "cycle wants a list of ports"},
        {{"--link", "COM1", "port", "3", "cycle", "--off", "x"}, "--off wants seconds"},
        {{"--link", "COM1", "port", "3", "off", "--off", "2"}, "does not belong to port"},
        {{"--link", "COM1", "check", "--warn", "0"}, "--warn wants a ratio"},
        {{"--link", "COM1", "check", "--warn", "0.9", "--crit", "0.5"}, "--crit wants a ratio no smaller"},
        {{"--link", "COM1", "status", "--warn", "0.5"}, "does not belong to status"},
        {{"--link", "COM1", "watch", "--no-header"}, "does not belong to watch"},
        {{"--link", "COM1", "backup"}, "wrong number of words"},
        {{"--link", "10.0.0.256", "backup", "b.json"}, "--link wants"},
        {{"scan", "ip", "10.0.0.1-3"}, "wrong number of words"},
    };
    for (const Case& c : cases) {
        const ParsedCtl parsed = parse_ctl_arguments(c.words);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << "got \"" << parsed.error << "\"";
    }
    // A monitoring system reads 2 as CRITICAL: check's bad command lines are UNKNOWN.
    EXPECT_EQ(usage_exit_code({"--link", "COM1", "check", "--crit"}), 3);
    // Only check uses 3 for a bad command line; every other command uses ctlUsage.
    EXPECT_EQ(usage_exit_code({"--link", "COM1", "port", "x", "on"}), ctlUsage);
    // The ports "7,3" come back sorted as 3,7, and --off accepts fractional seconds.
    const ParsedCtl cycle = parse_ctl_arguments({"--link", "COM1", "port", "7,3", "cycle", "--off", "2.5"});
    EXPECT_EQ(cycle.error, "");
    EXPECT_EQ(cycle.request.ports, (std::vector<int>{3, 7}));
    EXPECT_EQ(cycle.request.off_s, 2.5);
}

// Ports 3 and 5 are model indices 2 and 4. Both must go off together and port 3 must come back
// after at least the 8 s asked for and within 30 s. All 24 ports must be enabled at the end.
TEST_P(CtlBothLinks, CycleSwitchesThePortsOffForTheTimeGivenThenOnAgain) {
    CtlRig ctl(GetParam());
    CtlRig::Micros off_at = -1;
    CtlRig::Micros on_at = -1;
    ctl.each_turn = [&] {
        const bool off = !ctl.model.port_enabled(2) && !ctl.model.port_enabled(4);
        if (off && off_at < 0) off_at = ctl.rig.loop.now();
        if (!off && off_at >= 0 && on_at < 0 && ctl.model.port_enabled(2)) on_at = ctl.rig.loop.now();
        return false;
    };
    ASSERT_EQ(ctl.run({"port", "3,5", "cycle", "--off", "8"}), ctlDone) << ctl.err.str();
    ASSERT_GE(off_at, 0) << "the ports were never off together";
    ASSERT_GT(on_at, off_at);
    EXPECT_GE(on_at - off_at, 8 * second);
    EXPECT_LT(on_at - off_at, 30 * second);
    for (int p = 0; p < 24; ++p) EXPECT_TRUE(ctl.model.port_enabled(p)) << "port " << p + 1;
}

// The time of day is moved by an hour, once back and once forward, at the moment the port goes
// off. The off interval, measured on the loop's own clock, must still be 8 to 30 s.
TEST(CtlCycle, TheOffTimeLastsAsLongWhenTheClockIsSetMeanwhile) {
    for (const double shift : {-3600.0, 3600.0}) {
        CtlRig ctl(CtlLink::serial);
        CtlRig::Micros off_at = -1;
        CtlRig::Micros on_at = -1;
        ctl.each_turn = [&] {
            const bool off = !ctl.model.port_enabled(2);
            if (off && off_at < 0) {
                off_at = ctl.rig.loop.now();
                ctl.rig.loop.set_clock(ctl.rig.loop.time_of_day() + shift);
            }
            if (!off && off_at >= 0 && on_at < 0) on_at = ctl.rig.loop.now();
            return false;
        };
        ASSERT_EQ(ctl.run({"port", "3", "cycle", "--off", "8"}), ctlDone) << ctl.err.str();
        ASSERT_GE(off_at, 0) << shift;
        EXPECT_GE(on_at - off_at, 8 * second) << shift;
        EXPECT_LT(on_at - off_at, 30 * second) << shift;
    }
}

// The settings protect ports 3 and 20. Every command that would touch them fails with ctlFailed,
// the model sees no port switched off, and the error names the protected ports and says nothing
// was sent. Turning a protected port on is still allowed.
TEST_P(CtlBothLinks, AProtectedPortIsRefusedAndNothingIsSwitched) {
    struct Case {
        std::vector<std::string> words;
        std::string told;
    };
    for (const Case& c : {Case{{"port", "1-4", "cycle"}, "port 3 is protected"},
                          Case{{"port", "all", "off"}, "ports 3,20 are protected"},
                          Case{{"port", "3", "off"}, "port 3 is protected"}}) {
        CtlRig ctl(GetParam(), "[Protect]\r\nPorts=3,20\r\n");
        bool switched = false;
        ctl.each_turn = [&] {
            for (int p = 0; p < 24; ++p) switched = switched || !ctl.model.port_enabled(p);
            return false;
        };
        EXPECT_EQ(ctl.run(c.words), ctlFailed);
        EXPECT_FALSE(switched);
        EXPECT_NE(ctl.err.str().find(c.told), std::string::npos) << ctl.err.str();
        EXPECT_NE(ctl.err.str().find("nothing was sent"), std::string::npos) << ctl.err.str();
    }
    CtlRig on(GetParam(), "[Protect]\r\nPorts=3\r\n");
    on.model.set_port_enabled(2, false);
    EXPECT_EQ(on.run({"port", "3", "on"}), ctlDone) << on.err.str();
    EXPECT_TRUE(on.model.port_enabled(2));
}

// The settings a restore must bring back, changed on the simulated hub.
void change_settings(sim::HubModel& model, bool power_settings) {
    model.set_system_name("Other");
    model.set_port_description(0, "Changed");
    model.set_port_description(2, "");
    model.set_port_enabled(5, true);
    model.set_port_enabled(6, false);
    if (!power_settings) return;
    model.set_port_priority(3, sim::Priority::low);
    model.set_port_power_limit_mw(4, 15400);
    model.set_port_legacy_detection(7, false);
}

TEST_P(CtlBothLinks, RestoreOfABackupBringsTheSettingsBack) {
    CtlRig ctl(GetParam());
    sim::HubModel& model = ctl.model;
    model.set_system_name("Edge \xE9");  // é in Windows-1252
    model.set_port_description(0, "Door cam");
    model.set_port_description(2, "AP 3");
    model.set_port_enabled(5, false);
    model.set_port_priority(3, sim::Priority::critical);
    model.set_port_power_limit_mw(4, 7000);
    model.set_port_legacy_detection(7, true);
    const auto system = model.system();
    std::vector<sim::PortSettings> ports;
    for (int p = 0; p < 24; ++p) ports.push_back(model.port_settings(p));

    const std::string file = ctl.file("hub.json");
    ASSERT_EQ(ctl.run({"backup", file}), ctlDone) << ctl.err.str();
    const std::string json = read_text(file);
    EXPECT_NE(json.find("\"version\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"Edge \xC3\xA9\""), std::string::npos) << json;  // UTF-8 in the file
    EXPECT_NE(json.find("\"port_count\": 24"), std::string::npos) << json;
    const bool serial = GetParam() == CtlLink::serial;
    // Over SNMP no object carries the priority: it is left out rather than guessed.
    EXPECT_EQ(json.find("\"priority\": \"critical\"") != std::string::npos, serial) << json;

    // A second rig copies the changed system and port settings, so the restore must undo each
    // change from the backup file.
    change_settings(model, serial);
    CtlRig again(GetParam());
    again.model.set_system(model.system());
    for (int p = 0; p < 24; ++p) again.model.set_port_settings(p, model.port_settings(p));
    ASSERT_EQ(again.run({"restore", file}), ctlDone) << again.err.str();
    EXPECT_EQ(again.model.system(), system);
    for (int p = 0; p < 24; ++p) EXPECT_EQ(again.model.port_settings(p), ports[p]) << "port " << p + 1;
}

// A backup that is truncated, has the wrong version, a bad field type, an over-long description or
// a foreign shape exits with ctlUsage without ever linking. A port count that does not match fails
// with ctlFailed. In every case the system name stays "Before".
TEST_P(CtlBothLinks, ABackupThatDoesNotFitIsRefusedBeforeAnythingIsSent) {
    CtlRig source(GetParam());
    const std::string file = source.file("hub.json");
    ASSERT_EQ(source.run({"backup", file}), ctlDone) << source.err.str();
    const std::string json = read_text(file);
    const auto replaced = [&json](const std::string& from, const std::string& to) {
        std::string text = json;
        // Replaces only the first occurrence, so the bad enabled value lands on port 1, which is
        // why "port 1: " is the reason expected.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        std::string text;
        int exit;
        std::string reason;
    };
    const std::vector<Case> cases{
        {json.substr(0, json.size() / 2), ctlUsage, "does not read"},
        {replaced("\"version\": 1", "\"version\": 2"), ctlUsage, "format version 2"},
        {replaced("\"enabled\": true", "\"enabled\": \"yes\""), ctlUsage, "port 1: "},
        {replaced("\"description\": \"\"", "\"description\": \"eleven char\""), ctlUsage, "longer than 10"},
        {"{\"hello\": 1}", ctlUsage, "not a talvern-ctl backup"},
        {replaced("\"port_count\": 24", "\"port_count\": 16"), ctlFailed, "a hub with 16 ports; this hub has 24"},
    };
    for (const Case& c : cases) {
        CtlRig ctl(GetParam());
        ctl.model.set_system_name("Before");
        const std::string bad = ctl.file("bad.json");
        std::ofstream(bad) << c.text;
        EXPECT_EQ(ctl.run({"restore", bad}), c.exit) << c.reason;
        EXPECT_NE(ctl.err.str().find(c.reason), std::string::npos) << ctl.err.str();
        EXPECT_EQ(trimmed_hub_text(ctl.model.system_name()), "Before") << c.reason;
        if (c.exit == ctlUsage) {
            EXPECT_EQ(ctl.console.history.added(), 0U) << "linked for " << c.reason;
        }
    }
    CtlRig missing(GetParam());
    // A backup path whose folder does not exist exits with ctlUsage.
    EXPECT_EQ(missing.run({"backup", missing.file("no/such/folder/hub.json")}), ctlUsage);
    EXPECT_NE(missing.err.str().find("there is no folder"), std::string::npos) << missing.err.str();
}

// total_dw is in tenths of a watt, and the ports in modes are numbered from 1. Every other port
// keeps mode 2.
PowerReading reading_of(int total_dw, int limit_w, std::initializer_list<std::pair<int, int>> modes = {}) {
    PowerReading reading;
    reading.total_dw = static_cast<std::uint16_t>(total_dw);
    reading.limit_w = static_cast<std::uint16_t>(limit_w);
    for (PortReading& port : reading.ports) port.mode = 2;  // detecting: nothing plugged in
    for (const auto& [port, mode] : modes)
        reading.ports[static_cast<std::size_t>(port - 1)].mode = static_cast<std::uint8_t>(mode);
    return reading;
}

// The warning ratio is 0.8 and the critical ratio is 0.9. For example, 2960 dW is 296.0 W of 370
// W, exactly 0.8, so WARNING; 3330 dW is exactly 0.9, so CRITICAL. Modes 7 and 6 on enabled ports
// count as faults, and a fault on any enabled port forces CRITICAL. A limit of 0 means no budget,
// so no ratio is judged.
TEST(CtlCheck, TheStatusFollowsTheBudgetAndTheFaultsOfEnabledPorts) {
    std::array<bool, portCount> enabled{};
    enabled.fill(true);
    std::array<bool, portCount> port5_off = enabled;
    port5_off[4] = false;
    struct Case {
        PowerReading reading;
        std::array<bool, portCount> enabled;
        CheckStatus status;
        std::string text;
    };
    const std::vector<Case> cases{
        {reading_of(960, 370), enabled, checkOk, "TALVERN OK - 96.0 W of 370 W (26 %), no port in fault"},
        {reading_of(2960, 370), enabled, checkWarning, "TALVERN WARNING - 296.0 W of 370 W (80 %)"},
        {reading_of(3330, 370), enabled, checkCritical, "TALVERN CRITICAL - 333.0 W of 370 W (90 %)"},
        {reading_of(960, 370, {{5, 7}}), enabled, checkCritical, "port 5 in fault"},
        {reading_of(960, 370, {{5, 7}, {9, 6}}), enabled, checkCritical, "ports 5,9 in fault"},
        // A disabled port in fault, a disabled port, an empty port: nothing to alert.
        {reading_of(960, 370, {{5, 7}, {6, 0}}), port5_off, checkOk, "no port in fault"},
        {reading_of(3500, 0), enabled, checkOk, "350.0 W, budget not reported"},
    };
    for (const Case& c : cases) {
        const CheckOutcome outcome = judge_reading(c.reading, c.enabled, 0.8, 0.9);
        EXPECT_EQ(outcome.status, c.status) << outcome.line;
        EXPECT_NE(outcome.line.find(c.text), std::string::npos) << outcome.line;
    }
    // The performance data follows the bar. For 96.0 W of 370 W the ratio is 0.259; it is shown
    // with the two thresholds, one fault is counted, and 24 ports is the ceiling.
    EXPECT_NE(judge_reading(reading_of(960, 370, {{5, 7}}), enabled, 0.8, 0.9)
                  .line.find("| consumption=96.0W;;;0 budget=370W;;;0 ratio=0.259;0.8;0.9;0 faults=1;;0;0;24"),
              std::string::npos);
}

// 6.5 W of 370 W is a ratio of about 0.0176. It is above 0.01, which gives WARNING, and above
// 0.015, which gives CRITICAL. With neither the serial hub nor the SNMP agent answering, check
// prints the no-readings line and exits CRITICAL.
TEST_P(CtlBothLinks, CheckPrintsOneStatusLineAndExitsWithItsCode) {
    CtlRig ok(GetParam());
    EXPECT_EQ(ok.run({"check"}), checkOk) << ok.err.str();
    EXPECT_EQ(line_count(ok.out.str()), 1);
    EXPECT_EQ(ok.out.str().rfind("TALVERN OK - 6.5 W", 0), 0U) << ok.out.str();
    if (GetParam() == CtlLink::serial) {
        // 6.5 W of the simulator's 370 W is 1.8 % of the budget.
        CtlRig warn(GetParam());
        EXPECT_EQ(warn.run({"check", "--warn", "0.01"}), checkWarning) << warn.out.str();
        CtlRig crit(GetParam());
        EXPECT_EQ(crit.run({"check", "--warn", "0.01", "--crit", "0.015"}), checkCritical) << crit.out.str();
    }
    CtlRig gone(GetParam());
    gone.rig.serial.attach(1, nullptr);
    gone.rig.agents.remove_agent(testing::ctlAgentAddress);
    EXPECT_EQ(gone.run({"check"}), checkCritical);
    EXPECT_EQ(gone.out.str().rfind("TALVERN CRITICAL - no readings from the hub", 0), 0U) << gone.out.str();
}

// The run cuts both links once two rows are out, restores them after 60 s, and stops 800
// characters past "Link back". The "Link lost" row must be followed directly by "Link back" and
// then by a reading row. The marks must carry as many commas as a reading row, with the field
// after the second comma empty.
TEST_P(CtlBothLinks, WatchRidesOutAnOutageAndMarksTheGapInTheRows) {
    CtlRig ctl(GetParam());
    enum class Phase { before, outage, after } phase = Phase::before;
    CtlRig::Micros lost_at = 0;
    ctl.each_turn = [&] {
        const int rows = line_count(ctl.out.str());
        if (phase == Phase::before && rows >= 2) {
            phase = Phase::outage;
            lost_at = ctl.rig.loop.now();
            ctl.rig.serial.attach(1, nullptr);
            ctl.rig.agents.remove_agent(testing::ctlAgentAddress);
        } else if (phase == Phase::outage && ctl.rig.loop.now() - lost_at > 60 * second) {
            phase = Phase::after;
            ctl.rig.serial.attach(1, &ctl.hub);
            ctl.rig.agents.add_agent(testing::ctlAgentAddress, ctl.model);
        }
        return phase == Phase::after && ctl.out.str().find("Link back") != std::string::npos &&
               ctl.out.str().rfind("\n") > ctl.out.str().find("Link back") + 800;
    };
    ASSERT_EQ(ctl.run({"watch", "--csv", "--no-header"}), ctlDone) << ctl.err.str();
    std::istringstream lines(ctl.out.str());
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    ASSERT_GE(rows.size(), 5U) << ctl.out.str();
    EXPECT_EQ(rows[0].rfind("Time", 0), std::string::npos) << "a header was written";
    const auto lost = std::find_if(rows.begin(), rows.end(),
                                   [](const std::string& r) { return r.find("Link lost") != std::string::npos; });
    ASSERT_NE(lost, rows.end()) << ctl.out.str();
    ASSERT_NE(lost + 1, rows.end());
    EXPECT_NE(lost[1].find("Link back"), std::string::npos) << "readings between the marks: " << lost[1];
    ASSERT_NE(lost + 2, rows.end());
    EXPECT_NE(lost[2].find(",Sample(I),"), std::string::npos) << lost[2];
    // A mark has as many fields as a reading's row, and no numbers.
    EXPECT_EQ(std::count(lost->begin(), lost->end(), ','), std::count(rows[0].begin(), rows[0].end(), ','));
    EXPECT_EQ(lost->find(',', lost->find(',') + 1), lost->find(",,"));
    EXPECT_NE(ctl.err.str().find("asking again"), std::string::npos) << ctl.err.str();
}

// Each of the 20 ranges covers 254 addresses. The whole scan must finish within 115 % of one
// address's 12 s of attempts, about 13.8 s, which holds only if every address is asked at once.
TEST(CtlScanIp, EveryRangeOfTheSettingsFileIsAskedAtOnce) {
    // 20 full ranges, 5,080 addresses; the one agent sits in the second.
    std::string ranges = "[TCP_IP]\r\n";
    for (int k = 0; k < 20; ++k) ranges += "IP_" + std::to_string(k) + "=192.168." + std::to_string(k) + ".1.254.\r\n";
    CtlRig ctl(CtlLink::snmp, ranges);
    const CtlRig::Micros start = ctl.rig.loop.now();
    ASSERT_EQ(ctl.run_words({"scan", "ip"}), ctlDone) << ctl.err.str();
    EXPECT_EQ(ctl.out.str(), std::string(testing::ctlAgentAddress) + " :TALVERN Krv824U Device.\n");
    // One silent address takes its 12 attempts of 1 s; every address waits them out side by side.
    EXPECT_LT(ctl.rig.loop.now() - start, 12 * second * 115 / 100);
}

}  // namespace
}  // namespace talvern

/*
 * Tests the talvern-ctl core end to end against a simulated hub in virtual time, through CtlRig.
 * Each test builds one or more fresh rigs, may change the hub model or set an each_turn hook, and
 * calls run or run_words. It then checks the exit code, the text written to out and err, and the
 * hub model's state afterwards. Parameterised tests run the same checks over the serial and SNMP
 * links, and pick the expected text from GetParam where the two links report differently.
 * Command-line parsing and usage text are also tested alone, through parse_ctl_arguments and
 * ctl_usage.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/ctl/status_report.h"
#include "core/ctl_rig.h"
#include "support/srec_text.h"

namespace talvern {
namespace {

using Micros = sim::VirtualEventLoop::Micros;
// The virtual clock counts microseconds, so durations below are written as multiples of this
// value, for example 40 * second.
constexpr Micros second = 1'000'000;

using Link = testing::CtlLink;
using testing::CtlRig;

// Hub names and descriptions read back from the model go through trimmed_hub_text before they are
// compared with the text the command sent.
std::string trimmed(const std::string& text) { return trimmed_hub_text(text); }

// The time of day of a CSV row, which starts "2026-12-14T12:00:02+00:00,".
int clock_seconds(const std::string& row) {
    // Hours start one character after 'T', minutes four after and seconds seven after. The size
    // check makes sure the seconds digits exist. For "T12:00:02" this gives 12*3600 + 0*60 + 2 =
    // 43202. A row with no 'T', or one too short, gives -1.
    const std::size_t t = row.find('T');
    if (t == std::string::npos || row.size() < t + 9) return -1;
    return std::stoi(row.substr(t + 1, 2)) * 3600 + std::stoi(row.substr(t + 4, 2)) * 60 +
           std::stoi(row.substr(t + 7, 2));
}

// Counts newline characters, so a last line with no trailing '\n' is not counted.
int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class CtlOnBothLinks : public ::testing::TestWithParam<Link> {};
// Names each instance Serial or Snmp, so a failing test's name shows which link it ran on.
INSTANTIATE_TEST_SUITE_P(Links, CtlOnBothLinks, ::testing::Values(Link::serial, Link::snmp),
                         [](const auto& info) { return info.param == Link::serial ? "Serial" : "Snmp"; });

TEST_P(CtlOnBothLinks, StatusJsonHoldsTheHubsValuesAsNumbers) {
    CtlRig ctl(GetParam());
    ctl.model.set_system_name("Edge 7");
    ctl.model.set_port_description(2, "Camera");
    ASSERT_EQ(ctl.run({"status", "--json"}), ctlDone) << ctl.err.str();
    const std::string json = ctl.out.str();
    EXPECT_NE(json.find("\"name\": \"Edge 7\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"ports_in_system\": 24"), std::string::npos) << json;
    // total_power_dw is in tenths of a watt, so the expected text is built from the whole watts
    // and the tenths. For example, 123 becomes "12.3".
    EXPECT_NE(json.find("\"total_power_w\": " + std::to_string(ctl.model.total_power_dw() / 10) + "." +
                        std::to_string(ctl.model.total_power_dw() % 10)),
              std::string::npos)
        << json;
    // The SNMP port pass shows legacy detection on for every port, as the window does.
    const std::string legacy = GetParam() == Link::serial ? "false" : "true";
    // Port 3 on the command line is index 2 in the model, so the expected power is read from
    // port_power_mw(2).
    EXPECT_NE(json.find("{\"port\": 3, \"enabled\": true, \"legacy_detect\": " + legacy +
                        ", \"description\": \"Camera\", \"status\": \"Sample(I)\", \"power_mw\": " +
                        std::to_string(ctl.model.port_power_mw(2)) + ", \"voltage_v\": "),
              std::string::npos)
        << json;
    // The serial Port Read carries the detected class; no SNMP object does.
    if (GetParam() == Link::serial) {
        EXPECT_NE(json.find(", \"class\": \"3: 15.4W\"}"), std::string::npos) << json;
    } else {
        std::size_t unknown = 0;
        // Counts each occurrence of a null class. 24 means every port reported its class as
        // unknown over SNMP.
        for (std::size_t at = json.find("\"class\": null}"); at != std::string::npos;
             at = json.find("\"class\": null}", at + 1))
            ++unknown;
        EXPECT_EQ(unknown, 24U) << json;
    }
    EXPECT_EQ(ctl.err.str(), "");
    // The serial port must be closed once the run returns, whichever link was used.
    EXPECT_FALSE(ctl.rig.serial.port_open());
}

TEST_P(CtlOnBothLinks, StatusTextShowsTheSystemValuesAndOneLinePerPort) {
    CtlRig ctl(GetParam());
    ctl.model.set_port_description(2, "Camera");
    ASSERT_EQ(ctl.run({"status"}), ctlDone) << ctl.err.str();
    const std::string text = ctl.out.str();
    EXPECT_EQ(text.rfind("System name        KRV824U\n", 0), 0U) << text;
    // Seven system lines plus two more lines, then exactly one line per port for the 24 ports.
    EXPECT_EQ(line_count(text), 7 + 2 + 24);
    const std::string legacy = GetParam() == Link::serial ? "no " : "yes";
    EXPECT_NE(text.find("\n   3  yes      " + legacy + "     Camera       Sample(I)  " +
                        std::to_string(ctl.model.port_power_mw(2))),
              std::string::npos)
        << text;
}

TEST_P(CtlOnBothLinks, PortCommandsSwitchThePortsOnTheHub) {
    CtlRig ctl(GetParam());
    // Only port 3, which is model index 2, may change; index 3 stays enabled and the command
    // prints nothing on success.
    ASSERT_EQ(ctl.run({"port", "3", "off"}), ctlDone) << ctl.err.str();
    EXPECT_FALSE(ctl.model.port_enabled(2));
    EXPECT_TRUE(ctl.model.port_enabled(3));
    EXPECT_EQ(ctl.out.str(), "");

    struct Case {
        std::vector<std::string> words;
        bool enabled;
    };
    for (const Case& c : {Case{{"port", "all", "off"}, false}, Case{{"port", "all", "on"}, true}}) {
        // Each case gets a fresh rig, so "all on" is checked starting from the hub's state after
        // setup, not after the earlier "all off".
        CtlRig again(GetParam());
        ASSERT_EQ(again.run(c.words), ctlDone) << again.err.str();
        for (int p = 0; p < 24; ++p) EXPECT_EQ(again.model.port_enabled(p), c.enabled) << "port " << p + 1;
    }
}

TEST_P(CtlOnBothLinks, DescriptionAndNameReachTheHub) {
    CtlRig ctl(GetParam());
    ASSERT_EQ(ctl.run({"describe", "5", "Rack B"}), ctlDone) << ctl.err.str();
    EXPECT_EQ(trimmed(ctl.model.port_description(4)), "Rack B");
    CtlRig named(GetParam());
    ASSERT_EQ(named.run({"name", "Edge-7"}), ctlDone) << named.err.str();
    EXPECT_EQ(trimmed(named.model.system_name()), "Edge-7");
}

TEST_P(CtlOnBothLinks, UnitActionsActOnTheHub) {
    // save: a name set on the hub survives its restart.
    CtlRig saved(GetParam());
    saved.model.set_system_name("Kept");
    ASSERT_EQ(saved.run({"save"}), ctlDone) << saved.err.str();
    // reset on the model stands for the hub restarting. The name survives only because the save
    // command stored it first.
    saved.model.reset();
    EXPECT_EQ(trimmed(saved.model.system_name()), "Kept");

    // reset: a name never saved is gone after the restart.
    CtlRig reset(GetParam());
    reset.model.set_system_name("Lost");
    ASSERT_EQ(reset.run({"reset"}), ctlDone) << reset.err.str();
    // The unsaved name is replaced by the hub's default name after the reset command.
    EXPECT_EQ(trimmed(reset.model.system_name()), "KRV824U");

    // defaults: a saved description is gone.
    CtlRig defaults(GetParam());
    defaults.model.set_port_description(0, "Old");
    // The description is saved to flash directly on the model, so only the defaults command can be
    // what clears it.
    defaults.model.save_to_flash();
    ASSERT_EQ(defaults.run({"defaults"}), ctlDone) << defaults.err.str();
    EXPECT_EQ(trimmed(defaults.model.port_description(0)), "");
}

TEST_P(CtlOnBothLinks, RefreshWaitsForFreshReadings) {
    CtlRig ctl(GetParam());
    ASSERT_EQ(ctl.run({"refresh"}), ctlDone) << ctl.err.str();
    // history.added counts readings the console took in; the check asks for at least two.
    EXPECT_GE(ctl.console.history.added(), 2U);
}

TEST_P(CtlOnBothLinks, WatchPrintsALinePerSweepUntilInterrupted) {
    CtlRig ctl(GetParam());
    // When each_turn returns true, the run treats it as an interrupt. Watch stops once three lines
    // are out and still reports ctlDone.
    ctl.each_turn = [&ctl] { return line_count(ctl.out.str()) >= 3; };
    ASSERT_EQ(ctl.run({"watch"}), ctlDone) << ctl.err.str();
    EXPECT_EQ(line_count(ctl.out.str()), 3);
    EXPECT_NE(ctl.out.str().find(" W, connected 1, "), std::string::npos) << ctl.out.str();
    EXPECT_FALSE(ctl.rig.serial.port_open());

    CtlRig csv(GetParam());
    csv.each_turn = [&csv] { return line_count(csv.out.str()) >= 3; };
    // With --csv the first line is the header, so three lines means the header plus two readings.
    ASSERT_EQ(csv.run({"watch", "--csv", "--interval", "5"}), ctlDone) << csv.err.str();
    std::istringstream rows(csv.out.str());
    std::string header, first, second_row;
    std::getline(rows, header);
    std::getline(rows, first);
    std::getline(rows, second_row);
    EXPECT_EQ(header.rfind("Time (local ISO 8601),Link,", 0), 0U) << header;
    // Readings come every 2 s or so; with --interval 5 the two rows lie 5 s apart or more.
    EXPECT_GE(clock_seconds(second_row) - clock_seconds(first), 5) << first << "\n" << second_row;
}

TEST_P(CtlOnBothLinks, ASilentHubFailsWithAClearMessageInBoundedTime) {
    sim::ResponderOptions mute;
    // The serial responder is mute from the start, and the agent config mutes SNMP as well, so
    // whichever link runs gets no answer.
    mute.faults.silent_after = 0;
    sim::SimAgentConfig silent;
    silent.silent = true;
    CtlRig ctl(GetParam(), "", mute, silent);
    EXPECT_EQ(ctl.run({"status"}), ctlFailed);
    EXPECT_EQ(ctl.out.str(), "");
    const std::string expected = GetParam() == Link::serial ? "No TALVERN PoE Device!!" : "Unit Disconnected";
    EXPECT_NE(ctl.err.str().find(expected), std::string::npos) << ctl.err.str();
    // The failure must come within 40 s of virtual time, measured by took() from the start of the
    // run.
    EXPECT_LT(ctl.took(), 40 * second);
}

TEST(CtlSnmp, AChangeTheHubDoesNotTakeFails) {
    sim::SimAgentConfig read_only;
    // Each case runs on a fresh rig. Both must fail with their own reason and leave port 3 (index
    // 2) enabled.
    read_only.set_community = "";  // every set is refused
    struct Case {
        std::vector<std::string> words;
        std::string reason;
    };
    for (const Case& c : {Case{{"describe", "3", "Lab"}, "the hub shows the description of port 3 as \"\""},
                          Case{{"port", "3", "off"}, "no end of the SNMP action within 60 s"}}) {
        CtlRig ctl(Link::snmp, "", {}, read_only);
        EXPECT_EQ(ctl.run(c.words), ctlFailed);
        EXPECT_TRUE(ctl.model.port_enabled(2));
        EXPECT_NE(ctl.err.str().find(c.reason), std::string::npos) << ctl.err.str();
    }
}

TEST(CtlSerial, AHubLostDuringACommandEndsItWithTheDisconnectMessage) {
    sim::ResponderOptions dies;
    dies.faults.silent_after = 60;  // enough for the probe and the first sweep
    CtlRig lost(Link::serial, "", dies);
    // The hub goes silent partway through the command, which must end it with the disconnect
    // message and close the port.
    EXPECT_EQ(lost.run({"port", "3", "off"}), ctlFailed);
    EXPECT_NE(lost.err.str().find("Unit Disconnected"), std::string::npos) << lost.err.str();
    EXPECT_FALSE(lost.rig.serial.port_open());
}

TEST(CtlSerial, AnInterruptEndsACommandAndClosesThePort) {
    CtlRig ctl(Link::serial);
    // The interrupt fires as soon as the first reading is in history, before the port change can
    // finish, so the run reports ctlFailed.
    ctl.each_turn = [&ctl] { return ctl.console.history.added() > 0; };
    EXPECT_EQ(ctl.run({"port", "3", "off"}), ctlFailed);
    EXPECT_NE(ctl.err.str().find("interrupted"), std::string::npos) << ctl.err.str();
    EXPECT_FALSE(ctl.rig.serial.port_open());
}

class CtlDownload : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResponderOptions quick;
        // Erase and restart times are in microseconds, 0.3 s and 1 s, which keeps the download
        // short in virtual time. The forced rig below uses the default options instead.
        quick.erase_time = 300'000;
        quick.restart_time = 1'000'000;
        ctl = std::make_unique<CtlRig>(Link::serial, "", quick);
    }
    std::string write_file(const std::vector<std::string>& lines) {
        // The firmware file is written into the rig's own folder and its full path is returned for
        // the command line.
        const auto path = ctl->rig.folder / "fw.s99";
        testing::write_lines(path, lines);
        return path.string();
    }
    std::unique_ptr<CtlRig> ctl;
};

TEST_F(CtlDownload, AGoodFileEndsInTheHubWithProgressOnStandardError) {
    const testing::Firmware fw = testing::make_firmware(30);
    // Success means the bootloader's image matches the firmware byte for byte. Progress lines go
    // only to standard error, and standard output stays empty.
    ASSERT_EQ(ctl->run({"download", write_file(fw.lines)}), ctlDone) << ctl->err.str();
    EXPECT_EQ(ctl->hub.responder().bootloader().image(), fw.image);
    EXPECT_NE(ctl->err.str().find("download 50 %"), std::string::npos) << ctl->err.str();
    EXPECT_NE(ctl->err.str().find("download done"), std::string::npos) << ctl->err.str();
    EXPECT_EQ(ctl->out.str(), "");
}

TEST_F(CtlDownload, AFaultyFileIsAQuestionThatOnlyForceAnswers) {
    testing::Firmware fw = testing::make_firmware(4);
    // Without the last line the file has no termination record. The plain run stops at the
    // question and never erases the bootloader.
    fw.lines.pop_back();  // no termination record
    const std::string file = write_file(fw.lines);
    EXPECT_EQ(ctl->run({"download", file}), ctlFailed);
    EXPECT_NE(ctl->err.str().find("Send the file anyway"), std::string::npos) << ctl->err.str();
    EXPECT_FALSE(ctl->hub.responder().bootloader().erased());

    CtlRig forced(Link::serial);
    EXPECT_EQ(forced.run({"download", file, "--force"}), ctlFailed);  // the hub never says the image ended
    // With --force the file is sent, so the bootloader is erased even though the run still fails.
    EXPECT_TRUE(forced.hub.responder().bootloader().erased());
}

TEST(CtlScan, ListsTheHubsFoundOneALine) {
    CtlRig serial;
    // run_words adds no --link, since scan picks its own targets. The serial scan finds the hub on
    // COM1.
    ASSERT_EQ(serial.run_words({"scan", "serial"}), ctlDone) << serial.err.str();
    EXPECT_EQ(serial.out.str().rfind("COM1", 0), 0U) << serial.out.str();
    EXPECT_EQ(line_count(serial.out.str()), 1);

    CtlRig range;
    ASSERT_EQ(range.run_words({"scan", "192.168.1.10-30"}), ctlDone) << range.err.str();
    EXPECT_EQ(range.out.str().rfind("192.168.1.20 ", 0), 0U) << range.out.str();
    EXPECT_EQ(line_count(range.out.str()), 1);

    CtlRig empty;
    EXPECT_EQ(empty.run_words({"scan", "192.168.2.1-3"}), ctlFailed);
    EXPECT_NE(empty.err.str().find("no hub answered"), std::string::npos);
}

TEST(CtlCommandLine, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> words;
        std::string reason;
    };
    const std::vector<Case> cases{
        {{}, "no command given"},
        {{"status"}, "status wants --link"},
        {{"--link", "COM17", "status"}, "--link wants a port from COM1"},
        {{"--link", "10.0.0", "status"}, "--link wants a port from COM1"},
        {{"--link", "COM1", "port", "25", "on"}, "port wants a port number"},
        {{"--link", "COM1", "port", "3", "up"}, "port wants \"on\" or \"off\""},
        {{"--link", "COM1", "describe", "3"}, "wrong number of words"},
        {{"--link", "COM1", "describe", "3", "eleven char"}, "at most 10 characters"},
        {{"--link", "10.0.0.1", "download", "fw.s19"}, "serial link only"},
        {{"--link", "COM1", "status", "--csv"}, "does not belong to status"},
        {{"--link", "COM1", "watch", "--interval", "-1"}, "--interval wants seconds"},
        {{"--link", "COM1", "watch", "--interval"}, "--interval wants a value"},
        {{"scan", "10.0.0.1-256"}, "scan wants \"serial\" or a range"},
        {{"--link", "COM1", "bogus"}, "no command \"bogus\""},
        {{"--link", "COM1", "name", "-x"}, "unknown option -x"},
    };
    // Each case only needs the error to contain its reason as a substring, so the wording around
    // it can vary.
    for (const Case& c : cases) {
        const ParsedCtl parsed = parse_ctl_arguments(c.words);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << "got \"" << parsed.error << "\"";
    }
    // "--" ends option parsing, so "-x-" is taken as the name. The lower-case "com3" is still
    // accepted as COM port 3.
    const ParsedCtl dashed = parse_ctl_arguments({"--link", "com3", "name", "--", "-x-"});
    EXPECT_EQ(dashed.error, "");
    EXPECT_EQ(dashed.request.args, std::vector<std::string>{"-x-"});
    EXPECT_EQ(dashed.request.com_port, 3);
}

TEST(CtlCommandLine, HelpNamesEachCommandAndTheExitCodes) {
    CtlRig ctl;
    // --help after a command prints that command's usage to standard output and returns ctlDone
    // without touching the hub.
    EXPECT_EQ(ctl.run_words({"port", "--help"}), ctlDone);
    EXPECT_EQ(ctl.out.str().rfind("Usage: talvern-ctl --link COMn|ADDRESS port LIST|all on|off|cycle [--off S]\n", 0),
              0U);
    // ctl_usage with an empty command gives the whole program's usage, which must name every
    // command and the exit codes.
    const std::string program = ctl_usage("");
    for (const char* command : {"status", "port", "describe", "name", "reset", "save", "defaults", "refresh",
                                "download", "scan", "watch", "Exit codes: 0"})
        EXPECT_NE(program.find(command), std::string::npos) << command;
    // Nothing reached the hub's serial line, so neither help request opened the link.
    EXPECT_TRUE(ctl.hub_saw.empty());
}

}  // namespace
}  // namespace talvern

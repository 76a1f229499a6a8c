/*
 * Runs the real talvern-ctl against krv-hubsim over both links and checks the results against the
 * simulator's own values. Each test calls start, optionally with extra simulator options; start
 * also writes the settings file. The serial and snmp helpers then run one command on COM1 or on
 * the agent address. The tests cover JSON status on both links, a port switched off on one link
 * and seen on the other, time limits against a silent hub, a firmware download, interrupting
 * watch, and command-line errors.
 */
#include "integration/ctl_program.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <thread>

#include "sim/program/trace_line.h"
#include "support/srec_text.h"

namespace talvern {
namespace {

using testing::CtlFolder;
using testing::CtlRun;
using testing::HubsimAgent;

// krv-hubsim on a pseudo-terminal and a loopback agent, both over one hub
// with a class 3 device of 6.5 W on port 3 and a class 1 device of 3.1 W on
// port 6; a settings file that leads talvern-ctl to both.
class CtlProgramTest : public ::testing::Test {
protected:
    void start(std::vector<std::string> extra = {}) {
        // The device list goes after the extra options, so every hub started here has the same two
        // devices.
        extra.insert(extra.end(), {"--devices", "3:3:6500,6:1:3100"});
        hub = std::make_unique<HubsimAgent>(extra, true);
        ini = folder.settings(hub->serial_link(), hub->port());
    }
    // The simulator's ports take 1.6 s from discovery to power.
    static void let_devices_power_up() { std::this_thread::sleep_for(std::chrono::seconds(2)); }
    CtlRun serial(std::vector<std::string> words) {
        words.insert(words.begin(), {"--ini", ini, "--link", "COM1"});
        return folder.run(words);
    }
    CtlRun snmp(std::vector<std::string> words) {
        words.insert(words.begin(), {"--ini", ini, "--link", hub->address()});
        return folder.run(words);
    }
    // A parse error is recorded as a non-fatal failure. The returned object is then empty, so
    // lookups on it give default values.
    static QJsonObject json_of(const CtlRun& run) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
        return document.object();
    }

    CtlFolder folder;
    std::unique_ptr<HubsimAgent> hub;
    std::string ini;
};

TEST_F(CtlProgramTest, StatusJsonOnBothLinksEqualsTheSimulatorsValues) {
    start();
    let_devices_power_up();
    // Both runs finish before either is checked, and each must give the same values.
    for (const CtlRun& run : {serial({"status", "--json"}), snmp({"status", "--json"})}) {
        ASSERT_EQ(run.status, 0) << run.err;
        const QJsonObject status = json_of(run);
        const QJsonObject system = status["system"].toObject();
        EXPECT_EQ(system["name"].toString(), "KRV824U");
        EXPECT_EQ(system["firmware_revision"].toString(), "2.3");
        EXPECT_EQ(system["ports_in_system"].toInt(), 24);
        // 9.6 W is the two devices together: 6.5 W on port 3 plus 3.1 W on port 6.
        EXPECT_DOUBLE_EQ(system["total_power_w"].toDouble(), 9.6);
        const QJsonArray ports = status["ports"].toArray();
        ASSERT_EQ(ports.size(), 24);
        // The ports array is zero-based, so index 2 is port 3 and index 5 is port 6.
        const QJsonObject port3 = ports[2].toObject();
        EXPECT_EQ(port3["port"].toInt(), 3);
        EXPECT_TRUE(port3["enabled"].toBool());
        EXPECT_EQ(port3["power_mw"].toInt(), 6500);
        EXPECT_DOUBLE_EQ(port3["voltage_v"].toDouble(), 48.0);
        EXPECT_EQ(port3["status"].toString(), "Sample(I)");
        EXPECT_EQ(ports[5].toObject()["power_mw"].toInt(), 3100);
        EXPECT_EQ(ports[0].toObject()["power_mw"].toInt(), 0);
    }
}

TEST_F(CtlProgramTest, PortOffOnTheSerialLinkLeavesThePortOffOnTheSimulator) {
    start();
    // There is no wait for power-up here, since only the enabled state is checked.
    const CtlRun off = serial({"port", "3", "off"});
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(off.out, "");
    // The simulator's agent, asked on the other link, shows the same.
    const CtlRun status = snmp({"status", "--json"});
    ASSERT_EQ(status.status, 0) << status.err;
    const QJsonArray ports = json_of(status)["ports"].toArray();
    EXPECT_FALSE(ports[2].toObject()["enabled"].toBool());
    EXPECT_TRUE(ports[5].toObject()["enabled"].toBool());
}

TEST_F(CtlProgramTest, ASilentHubGivesExitOneAndAClearMessageInBoundedTime) {
    // Both links are asked to stay silent, so each run must end on its own time limit.
    start({"--silent-after", "0", "--snmp-mute"});
    const CtlRun serial_run = serial({"status"});
    EXPECT_EQ(serial_run.status, 1);
    EXPECT_NE(serial_run.err.find("No TALVERN PoE Device!!"), std::string::npos) << serial_run.err;
    // Serial must give up within 10 s and SNMP within 30 s. Both limits are under the 60 s after
    // which CtlFolder::run's timeout kills the program.
    EXPECT_LT(serial_run.seconds, 10);
    const CtlRun snmp_run = snmp({"status"});
    EXPECT_EQ(snmp_run.status, 1);
    EXPECT_NE(snmp_run.err.find("Unit Disconnected"), std::string::npos) << snmp_run.err;
    EXPECT_LT(snmp_run.seconds, 30);
    EXPECT_EQ(serial_run.out + snmp_run.out, "");
}

TEST_F(CtlProgramTest, DownloadOfAGoodFileEndsInTheSimulator) {
    const auto trace = folder.path() / "trace.txt";
    start({"--trace", trace.string(), "--erase-time", "0.3", "--restart-time", "1"});
    const testing::Firmware fw = testing::make_firmware(40);
    // The space in the file name makes the path rely on shell_quoted to reach talvern-ctl as one
    // word.
    const auto file = folder.path() / "hub firmware.s99";
    testing::write_lines(file, fw.lines);
    const CtlRun run = serial({"download", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("download 100 %"), std::string::npos) << run.err;
    hub.reset();  // the trace is whole once the simulator has ended
    std::vector<std::string> records;
    // Only received boot records count. The list must equal the file's lines in order, so any
    // lost, repeated or reordered record fails.
    for (const sim::TraceEntry& entry : sim::read_trace(trace))
        if (entry.kind == sim::TraceEntry::Kind::received && entry.what == "boot record")
            records.emplace_back(entry.bytes.begin(), entry.bytes.end());
    EXPECT_EQ(records, fw.lines);
}

TEST_F(CtlProgramTest, AnInterruptEndsWatchCleanly) {
    start();
    // The outer timeout bounds the whole script. Inside it, watch runs in the background for six
    // seconds, gets SIGINT, and the shell prints its exit status, which must be 0.
    const std::string command =
        "timeout 30 sh -c " +
        testing::shell_quoted(testing::shell_quoted((testing::bin_dir() / "talvern-ctl").string()) + " --ini " +
                              testing::shell_quoted(ini) +
                              " --link COM1 watch & pid=$!; sleep 6; kill -INT $pid; wait $pid; "
                              "echo exit=$?");
    int status = 0;
    const std::string out = testing::run_command(command, status);
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    // connected 2 shows that watch printed at least one line counting both devices before it was
    // interrupted.
    EXPECT_NE(out.find(" W, connected 2, "), std::string::npos) << out;
    // The port is free again: a second run links at once.
    const CtlRun again = serial({"status"});
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(CtlProgramTest, ABadCommandLineGivesExitTwo) {
    // There is no --ini and no --link, and the missing link alone must give exit 2.
    const CtlRun run = folder.run({"port", "3", "off"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("wants --link"), std::string::npos) << run.err;
    const CtlRun help = folder.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit codes"), std::string::npos);
}

}  // namespace
}  // namespace talvern

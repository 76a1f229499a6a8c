/*
 * Exercises talvern-ctl's operations end to end, running each parameterized test once over the
 * serial link COM1 and once over the SNMP agent. SetUp picks a random loopback address and UDP
 * port but does not start krv-hubsim. Tests call start_hub and stop_hub, which wait until the
 * serial path and the UDP binding appear or disappear, so the simulator can go away and come back
 * at the same place while talvern-ctl keeps using it. with_link puts the settings file and the
 * link under test in front of every command. The last test has no parameter and uses the serial
 * link only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "integration/ctl_program.h"
#include "support/child_process.h"
#include "support/srec_text.h"

namespace talvern {
namespace {

using testing::CtlFolder;
using testing::CtlRun;

enum class Link { serial, snmp };

// A missing or unreadable file gives an empty string.
std::string read_text(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Polls every 100 ms. done is always checked before the deadline is, so a condition that turns
// true just at the deadline still returns true.
bool wait_for(const std::function<bool()>& done, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// krv-hubsim with a class 3 device of 6.5 W on port 3, on a pseudo-terminal
// and a loopback agent that stay where they are when it is stopped and
// started again; a settings file that leads talvern-ctl to both.
class CtlOperationsTest : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        // The address is any 127.x.y.z with each part from 1 to 254, all of it loopback, and the
        // port is from 20000 to 32000.
        std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> octet(1, 254);
        address = "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + "." +
                  std::to_string(octet(random));
        port = std::uniform_int_distribution<int>(20000, 32000)(random);
        // The serial path lies inside the test's folder, so it stays the same across restarts and
        // goes away with the folder.
        serial_link = folder.path() / "hub";
        ini = folder.settings(serial_link, port);
    }
    void start_hub() {
        // The devices string matches the class comment: port 3, class 3, 6500 mW.
        hub = std::make_unique<testing::ChildProcess>(
            testing::bin_dir() / "krv-hubsim",
            std::vector<std::string>{"--snmp", address + ":" + std::to_string(port), "--serial", serial_link.string(),
                                     "--no-pacing", "--devices", "3:3:6500"});
        // Ready means the serial path exists and the agent's UDP port is bound. If five seconds
        // pass without both, the test fails at once.
        ASSERT_TRUE(
            wait_for([this] { return std::filesystem::exists(serial_link) && testing::udp_bound(address, port); }, 5));
    }
    void stop_hub() {
        // Resetting the unique_ptr destroys the ChildProcess. The wait then confirms that the UDP
        // port is released, so the next talvern-ctl run finds no agent.
        hub.reset();
        ASSERT_TRUE(wait_for([this] { return !testing::udp_bound(address, port); }, 5));
    }
    std::vector<std::string> with_link(std::vector<std::string> words) const {
        // COM1 reaches the serial path through the settings file's [Serial] section. The SNMP link
        // is the bare address, and its port comes from the [SNMP] section.
        words.insert(words.begin(), {"--ini", ini, "--link", GetParam() == Link::serial ? "COM1" : address});
        return words;
    }
    CtlRun ctl(const std::vector<std::string>& words) const { return folder.run(with_link(words)); }

    CtlFolder folder;
    std::string address;
    int port = 0;
    std::filesystem::path serial_link;
    std::string ini;
    std::unique_ptr<testing::ChildProcess> hub;
};

INSTANTIATE_TEST_SUITE_P(Links, CtlOperationsTest, ::testing::Values(Link::serial, Link::snmp),
                         [](const auto& info) { return info.param == Link::serial ? "Serial" : "Snmp"; });

TEST_P(CtlOperationsTest, InputThatDoesNotParseGivesExitTwoAndSaysWhy) {
    // The text stops after "version": so the file exists and can be read but is not complete JSON.
    std::ofstream(folder.path() / "bad.json") << "{\"format\": \"talvern-hub-settings\", \"version\": ";
    struct Case {
        std::vector<std::string> words;
        int exit;
        std::string told;
    };
    // 300 is out of range for an IPv4 octet, so the first case has no valid link at all.
    const std::vector<Case> cases{
        {{"--ini", ini, "--link", "10.0.0.300", "status"}, 2, "--link wants"},
        {with_link({"port", "3-x", "off"}), 2, "\"3-x\" is not a port"},
        {with_link({"restore", (folder.path() / "missing.json").string()}), 2, "cannot read"},
        {with_link({"restore", (folder.path() / "bad.json").string()}), 2, "the backup does not read"},
        {with_link({"backup", (folder.path() / "no" / "b.json").string()}), 2, "there is no folder"},
        {with_link({"watch", "--no-such-option"}), 2, "unknown option --no-such-option"},
        // A monitoring system takes 2 for CRITICAL: check's own bad input is UNKNOWN.
        {with_link({"check", "--warn", "2x"}), 3, "--warn wants a ratio"},
    };
    // No hub is started in this test, so each case must fail on its input alone, and standard
    // output must stay empty.
    for (const Case& c : cases) {
        const CtlRun run = folder.run(c.words);
        EXPECT_EQ(run.status, c.exit) << c.told << ": " << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_P(CtlOperationsTest, CycleBackupRestoreAndCheckReachTheSimulator) {
    start_hub();
    const CtlRun cycle = ctl({"port", "3", "cycle", "--off", "1"});
    ASSERT_EQ(cycle.status, 0) << cycle.err;
    EXPECT_NE(cycle.err.find("port 3 off; on again in 1 s"), std::string::npos) << cycle.err;

    const std::string backup = (folder.path() / "hub.json").string();
    // Port 3 is described as Camera before the backup, then given another description, and port 5
    // is switched off. Restore must bring back both the description and port 5's on state.
    ASSERT_EQ(ctl({"describe", "3", "Camera"}).status, 0);
    const CtlRun saved = ctl({"backup", backup});
    ASSERT_EQ(saved.status, 0) << saved.err;
    ASSERT_EQ(ctl({"describe", "3", "Other"}).status, 0);
    ASSERT_EQ(ctl({"port", "5", "off"}).status, 0);
    const CtlRun restored = ctl({"restore", backup});
    ASSERT_EQ(restored.status, 0) << restored.err;
    const CtlRun status = ctl({"status"});
    EXPECT_NE(status.out.find("   3  yes"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Camera"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("   5  yes"), std::string::npos) << status.out;

    const CtlRun ok = ctl({"check"});
    EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
    EXPECT_EQ(ok.out.rfind("TALVERN OK - ", 0), 0U) << ok.out;
    if (GetParam() == Link::serial) {
        // 6.5 W of the simulator's budget of 370 W.
        EXPECT_EQ(ctl({"check", "--warn", "0.01"}).status, 1);
        // 6.5 / 370 ≈ 0.0176, which is above both 0.01 and 0.015, so adding --crit moves the
        // result from WARNING (1) to CRITICAL (2).
        EXPECT_EQ(ctl({"check", "--warn", "0.01", "--crit", "0.015"}).status, 2);
    }
    stop_hub();
    // With the simulator gone, check still answers in the monitoring format: exit 2 and a CRITICAL
    // line.
    const CtlRun gone = ctl({"check"});
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.out.rfind("TALVERN CRITICAL - ", 0), 0U) << gone.out;
}

TEST_P(CtlOperationsTest, WatchRidesOutAStoppedAndRestartedSimulator) {
    start_hub();
    const auto csv = folder.path() / "watch.csv";
    // The line written beforehand must survive at the start, which shows that watch's rows are
    // appended by the >> below.
    std::ofstream(csv) << "earlier rows\n";
    std::string command = testing::shell_quoted((testing::bin_dir() / "talvern-ctl").string());
    for (const std::string& word : with_link({"watch", "--csv", "--no-header"}))
        command += " " + testing::shell_quoted(word);
    // exec makes the shell become talvern-ctl, so this ChildProcess is watch itself. Standard
    // output is appended to the CSV and standard error goes to w.err.
    testing::ChildProcess watch("/bin/sh",
                                {"-c", "exec " + command + " >>" + testing::shell_quoted(csv.string()) + " 2>" +
                                           testing::shell_quoted((folder.path() / "w.err").string())});
    // Rows are counted as newlines, including the line written beforehand, so three means at least
    // two lines from watch.
    const auto rows = [&csv] {
        const std::string text = read_text(csv);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    ASSERT_TRUE(wait_for([&] { return rows() >= 3; }, 30)) << read_text(csv);
    stop_hub();
    // Allows up to 40 s for the loss to appear, then up to 60 s after the restart for a Link back
    // line followed by a sample row.
    ASSERT_TRUE(wait_for([&] { return read_text(csv).find("Link lost") != std::string::npos; }, 40))
        << read_text(csv) << read_text(folder.path() / "w.err");
    start_hub();
    ASSERT_TRUE(wait_for(
        [&] {
            const std::string text = read_text(csv);
            const std::size_t back = text.find("Link back");
            // The sample is searched for only after Link back, so the row must come from the
            // restarted simulator and not from before the outage.
            return back != std::string::npos && text.find(",Sample(I),", back) != std::string::npos;
        },
        60))
        << read_text(csv) << read_text(folder.path() / "w.err");
    EXPECT_TRUE(watch.running()) << "watch ended during the outage";
    const std::string text = read_text(csv);
    EXPECT_EQ(text.rfind("earlier rows\n", 0), 0U);
    // Time ( starts a header line. --no-header must keep it out even after the link comes back.
    EXPECT_EQ(text.find("Time ("), std::string::npos) << "a second header";
    EXPECT_LT(text.find("Link lost"), text.find("Link back"));
}

TEST(CtlOperationsSerial, ASecondInstanceOnABusyPortSaysSoAndAFaultyFirmwareFileNamesForce) {
    CtlFolder folder;
    testing::HubsimAgent hub({"--devices", "3:3:6500"}, true);
    const std::string ini = folder.settings(hub.serial_link(), hub.port());
    // The first instance holds COM1 by running watch, with its output discarded. The second run
    // starts three seconds later.
    testing::ChildProcess first(
        "/bin/sh", {"-c", "exec " + testing::shell_quoted((testing::bin_dir() / "talvern-ctl").string()) + " --ini " +
                              testing::shell_quoted(ini) + " --link COM1 watch >/dev/null"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const CtlRun second = folder.run({"--ini", ini, "--link", "COM1", "status"});
    // The second run exits 1 with a message saying the port is in use.
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("another program is using it"), std::string::npos) << second.err;
    first.stop();

    testing::Firmware fw = testing::make_firmware(4);
    fw.lines.pop_back();  // no termination record
    const auto file = folder.path() / "fw.s99";
    testing::write_lines(file, fw.lines);
    // The download is refused with exit 1 before anything is sent, and the message points to
    // --force.
    const CtlRun download = folder.run({"--ini", ini, "--link", "COM1", "download", file.string()});
    EXPECT_EQ(download.status, 1);
    EXPECT_NE(download.err.find("nothing was sent; --force sends it anyway"), std::string::npos) << download.err;
}

}  // namespace
}  // namespace talvern

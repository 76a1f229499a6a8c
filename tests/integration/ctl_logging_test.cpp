/*
 * Runs the real talvern-ctl status command against krv-hubsim and checks that the talvern logging
 * categories write to standard error only when QT_LOGGING_RULES switches them on. Each run is a
 * new process, so a LoggingRules object affects every run made while it is in scope. The serial
 * test runs quietly first, before any rules exist, and then with logging on. The SNMP test also
 * checks that neither community string from the settings file appears in the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "integration/ctl_program.h"

namespace talvern {
namespace {

using testing::CtlFolder;
using testing::CtlRun;
using testing::HubsimAgent;

// QT_LOGGING_RULES for the programs this test starts, while it lives.
class LoggingRules {
public:
    // The 1 overwrites any value already set, and the destructor removes the variable outright
    // rather than restoring an earlier value.
    explicit LoggingRules(const char* rules) { ::setenv("QT_LOGGING_RULES", rules, 1); }
    ~LoggingRules() { ::unsetenv("QT_LOGGING_RULES"); }
    LoggingRules(const LoggingRules&) = delete;
    LoggingRules& operator=(const LoggingRules&) = delete;
};

// talvern-ctl against krv-hubsim on a pseudo-terminal and a loopback agent.
class CtlLoggingTest : public ::testing::Test {
protected:
    // Members initialize in declaration order: folder, then hub, then ini, which needs both the
    // folder and the hub's serial path and port.
    CtlLoggingTest() : hub({}, true), ini(folder.settings(hub.serial_link(), hub.port())) {}
    CtlRun status(const std::string& link) { return folder.run({"--ini", ini, "--link", link, "status"}); }

    CtlFolder folder;
    HubsimAgent hub;
    std::string ini;
};

TEST_F(CtlLoggingTest, TheCategoriesPutTheSerialTrafficAndTheLinkOnStandardErrorOnlyWhenSwitchedOn) {
    const CtlRun quiet = status("COM1");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("talvern."), std::string::npos) << quiet.err;

    const LoggingRules rules("talvern.*.debug=true");
    const CtlRun logged = status("COM1");
    ASSERT_EQ(logged.status, 0) << logged.err;
    EXPECT_EQ(logged.out.find("talvern."), std::string::npos);  // the report alone on standard output
    EXPECT_NE(logged.err.find("talvern.serial: TX (System Read) 04 00 04\n"), std::string::npos) << logged.err;
    EXPECT_TRUE(std::regex_search(logged.err, std::regex("talvern\\.serial: RX \\(System Read\\) 04( [0-9A-F]{2})+\n")))
        << logged.err;
    EXPECT_NE(logged.err.find("talvern.link: serial link COM1 (" + hub.serial_link().string() + ") opened"),
              std::string::npos)
        << logged.err;
}

TEST_F(CtlLoggingTest, SnmpGetsAndSetsAreLoggedWithoutTheCommunities) {
    const LoggingRules rules("talvern.snmp.debug=true");
    const CtlRun read = status(hub.address());
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(std::regex_search(read.err, std::regex("talvern\\.snmp: get [0-9.]+ = \\S")));
    // Only the category switched on writes.
    EXPECT_EQ(read.err.find("talvern.link"), std::string::npos) << read.err;

    const CtlRun written = folder.run({"--ini", ini, "--link", hub.address(), "port", "3", "off"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(std::regex_search(written.err, std::regex("talvern\\.snmp: set [0-9.]+\\.3 = \\d+\n"))) << written.err;
    // public and private are the Read and Set communities that CtlFolder::settings writes, so
    // neither word may appear in either run's standard error.
    for (const std::string& err : {read.err, written.err}) {
        EXPECT_EQ(err.find("public"), std::string::npos) << err;
        EXPECT_EQ(err.find("private"), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace talvern

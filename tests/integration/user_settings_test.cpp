// talvern-ctl run as an installed program: from a folder without IPset.INI,
// its settings in $XDG_CONFIG_HOME/talvern.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "integration/ctl_program.h"
#include "integration/pty_master.h"

namespace talvern {
namespace {

namespace fs = std::filesystem;
using testing::CtlFolder;
using testing::CtlRun;
using testing::HubsimAgent;
using testing::shell_quoted;

// A program folder holding talvern-ctl alone, and a configuration folder
// for XDG_CONFIG_HOME, both in a temporary folder of the test's own.
class UserSettingsTest : public ::testing::Test {
protected:
    UserSettingsTest() {
        fs::create_directories(program);
        fs::copy_file(testing::bin_dir() / "talvern-ctl", program / "talvern-ctl");
    }
    void write_settings(const std::string& text) {
        fs::create_directories(config / "talvern");
        std::ofstream(config / "talvern" / "IPset.INI") << text;
    }
    // Runs the copy of talvern-ctl; `prefix` goes before it (a change of user).
    CtlRun run(const std::vector<std::string>& args, const std::string& prefix = "") const {
        std::string command = "env -u XDG_RUNTIME_DIR HOME=" + shell_quoted(folder.path().string()) +
                              " XDG_CONFIG_HOME=" + shell_quoted(config.string()) + " " + prefix + "timeout 60 " +
                              shell_quoted((program / "talvern-ctl").string());
        for (const std::string& arg : args) command += " " + shell_quoted(arg);
        const fs::path err = folder.path() / "stderr.txt";
        CtlRun result;
        int status = 0;
        result.out = testing::run_command(command + " 2>" + shell_quoted(err.string()), status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        result.err.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    CtlFolder folder;
    fs::path program = folder.path() / "program";
    fs::path config = folder.path() / "config";
};

TEST_F(UserSettingsTest, TheSerialPortIsMappedByTheSettingsInTheUsersConfigFolder) {
    HubsimAgent hub({}, true);
    write_settings("[Serial]\r\nCOM1=" + hub.serial_link().string() + "\r\n");
    const CtlRun run = this->run({"--link", "COM1", "status"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("KRV824U"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(program / "IPset.INI"));
}

TEST_F(UserSettingsTest, WithNoSettingsFileAnywhereItSaysWhereItLooked) {
    const CtlRun run = this->run({"--link", "COM16", "status"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find((program / "IPset.INI").string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find((config / "talvern" / "IPset.INI").string()), std::string::npos) << run.err;
}

// The device is a pseudo-terminal the user may not open: as root the test
// hands it to the group dialout and runs talvern-ctl as nobody; otherwise
// it takes the owner's own rights away, leaving them to its group.
TEST_F(UserSettingsTest, APortTheUserMayNotOpenNamesTheGroupToJoin) {
    testing::PtyMaster pty;
    write_settings("[Serial]\r\nCOM1=" + pty.slave_path() + "\r\n");
    std::string prefix;
    gid_t group = ::getegid();
    mode_t mode = 0060;
    if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to run talvern-ctl as another user";
        const ::group* dialout = ::getgrnam("dialout");
        group = dialout != nullptr ? dialout->gr_gid : 20;
        mode = 0660;
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        for (const fs::path& open : {folder.path(), program, config, config / "talvern"})
            fs::permissions(open, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(config / "talvern" / "IPset.INI", fs::perms::others_read, fs::perm_options::add);
    }
    ASSERT_EQ(::chown(pty.slave_path().c_str(), ::geteuid(), group), 0);
    ASSERT_EQ(::chmod(pty.slave_path().c_str(), mode), 0);
    const ::group* entry = ::getgrgid(group);
    const std::string name = entry != nullptr ? entry->gr_name : std::to_string(group);

    const CtlRun run = this->run({"--link", "COM1", "status"}, prefix);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("COM1 (" + pty.slave_path() + ") could not be opened"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the device belongs to the group " + name + "; add yourself to the group " + name +
                           " and log in again"),
              std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace talvern

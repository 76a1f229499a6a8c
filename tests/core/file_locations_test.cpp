/*
 * Tests where the console looks for its settings file and MIB folder, using a fake environment of
 * variables and existing files. It also checks that a private-folder profile creates missing
 * folders for the owner only on its first write, and that startup uses the paths set in Platform.
 * The search results record every path looked at, in order, so each case checks the choice and how
 * it was reached.
 */
#include "core/platform/file_locations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/app/startup.h"
#include "core/link/link_shortcut.h"
#include "core/platform/private_folder_profile.h"
#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

namespace fs = std::filesystem;

// Stands in for the process environment: an unset variable reads as an empty string, and a path
// exists only if it is listed in files.
class FakeEnvironment : public Environment {
public:
    std::map<std::string, std::string> variables;
    std::set<std::string> files;

    std::string variable(const std::string& name) const override {
        const auto found = variables.find(name);
        return found == variables.end() ? "" : found->second;
    }
    bool exists(const std::string& path) const override { return files.contains(path); }
};

// expected holds the chosen path, every path looked at in order, and the private folder, which is
// empty unless a user configuration folder was chosen.
struct SettingsCase {
    const char* what;
    std::string program_folder;
    std::string ini_option;
    std::map<std::string, std::string> variables;
    std::set<std::string> files;
    SettingsFile expected;
};

TEST(FileLocationsTest, SettingsFileComesFromTheOptionThenTheProgramFolderThenTheUsersConfigFolder) {
    // The --ini option is taken without checking any other path. Otherwise IPset.INI beside the
    // program is used if it exists, with a trailing slash on the folder still giving one
    // separator. Failing that, the file goes under an absolute XDG_CONFIG_HOME, else HOME/.config,
    // and with neither the program folder is used without a private folder.
    const std::vector<SettingsCase> cases{
        {"--ini wins over a file beside the program",
         "/opt/t",
         "/srv/hub.ini",
         {{"XDG_CONFIG_HOME", "/x/cfg"}},
         {"/opt/t/IPset.INI"},
         {"/srv/hub.ini", {"/srv/hub.ini"}, ""}},
        {"a portable copy keeps its own file",
         "/opt/t/",
         "",
         {{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/u"}},
         {"/opt/t/IPset.INI"},
         {"/opt/t/IPset.INI", {"/opt/t/IPset.INI"}, ""}},
        {"installed: the XDG configuration folder",
         "/usr/bin",
         "",
         {{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/u"}},
         {},
         {"/x/cfg/talvern/IPset.INI", {"/usr/bin/IPset.INI", "/x/cfg/talvern/IPset.INI"}, "/x/cfg/talvern"}},
        {"XDG_CONFIG_HOME unset: ~/.config",
         "/usr/bin",
         "",
         {{"HOME", "/home/u"}},
         {},
         {"/home/u/.config/talvern/IPset.INI",
          {"/usr/bin/IPset.INI", "/home/u/.config/talvern/IPset.INI"},
          "/home/u/.config/talvern"}},
        {"a relative XDG_CONFIG_HOME is ignored",
         "/usr/bin",
         "",
         {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}},
         {},
         {"/home/u/.config/talvern/IPset.INI",
          {"/usr/bin/IPset.INI", "/home/u/.config/talvern/IPset.INI"},
          "/home/u/.config/talvern"}},
        {"no home at all: the program folder",
         "/usr/bin",
         "",
         {},
         {},
         {"/usr/bin/IPset.INI", {"/usr/bin/IPset.INI"}, ""}},
    };
    for (const SettingsCase& c : cases) {
        FakeEnvironment environment;
        environment.variables = c.variables;
        environment.files = c.files;
        const SettingsFile found = locate_settings_file(c.program_folder, c.ini_option, environment);
        EXPECT_EQ(found.path, c.expected.path) << c.what;
        EXPECT_EQ(found.looked_at, c.expected.looked_at) << c.what;
        EXPECT_EQ(found.private_folder, c.expected.private_folder) << c.what;
    }
}

TEST(FileLocationsTest, MibFilesBesideTheProgramElseInTheSystemMibFolder) {
    FakeEnvironment environment;
    // With no talvern.mib beside the program, the system MIB folder is used.
    EXPECT_EQ(locate_mib_folder("/usr/bin", environment), "/usr/share/snmp/mibs");
    environment.files = {"/opt/t/talvern.mib"};
    EXPECT_EQ(locate_mib_folder("/opt/t", environment), "/opt/t");
}

TEST(FileLocationsTest, FirstWriteCreatesTheMissingFoldersForTheOwnerOnly) {
    sim::VirtualPlatform rig;  // for its temporary folder
    const fs::path home = rig.folder / "home";
    fs::create_directory(home);
    // home gets read and execute for group and others, so a later check can show that a folder
    // that already existed keeps its mode.
    fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const fs::path folder = home / ".config" / "talvern";
    const std::string file = (folder / "IPset.INI").string();
    PrivateFolderProfile profile(rig.profile, folder.string());

    // A missing file reads as the given default.
    EXPECT_EQ(profile.read(file, "Community", "Read", "none", 20), "none");
    EXPECT_FALSE(fs::exists(folder.parent_path())) << "reading creates nothing";
    // The first write creates both .config and talvern.
    ASSERT_TRUE(profile.write_all(file, {{"Community", "Read", "public"}}));
    EXPECT_EQ(profile.read(file, "Community", "Read", "", 20), "public");
    ASSERT_TRUE(profile.write(file, "Community", "Set", "private"));
    EXPECT_EQ(profile.read(file, "Community", "Set", "", 20), "private");
    // Each folder the profile created is owner-only, and the file is readable and writable by its
    // owner alone.
    for (const fs::path& made : {folder, folder.parent_path()})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(home).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "a folder that was there keeps its mode";

    // With no private folder given, writing into a folder that does not exist fails instead of
    // creating it.
    PrivateFolderProfile no_folder(rig.profile, "");
    EXPECT_FALSE(no_folder.write_all((rig.folder / "missing" / "IPset.INI").string(), {{"A", "b", "c"}}));
}

TEST(FileLocationsTest, StartUpReadsTheSettingsAndMibFilesWhereThePlatformFoundThem) {
    sim::VirtualPlatform rig;
    // The two files hold different addresses, so the scan range read back shows which file startup
    // used: 192.168.7.1.20 splits into 192 first and 20 fifth.
    std::ofstream(rig.folder / "IPset.INI") << "[TCP_IP]\r\nIP_0=10.0.0.1.9.\r\n";
    const fs::path config = rig.folder / "config";
    fs::create_directory(config);
    std::ofstream(config / "IPset.INI") << "[TCP_IP]\r\nIP_0=192.168.7.1.20.\r\n";
    Platform platform = rig.platform();
    platform.settings_file = (config / "IPset.INI").string();
    platform.mib_folder = "/usr/share/snmp/mibs";
    testing::WiredConsole console{platform};
    // Answers the SelectLink modal, should startup show it, by choosing an agent and link.
    rig.host.on_modal("SelectLink", [&console] { choose_agent_and_link(console, "192.168.7.5"); });

    load_main_window(console);
    EXPECT_EQ(console.state.ipset_path, platform.settings_file);
    EXPECT_EQ(console.state.scan_ranges[0], "192");
    EXPECT_EQ(console.state.scan_ranges[4], "20");
    // Four MIB files are loaded, the last from the configured folder rather than one beside the
    // program.
    ASSERT_EQ(rig.mibs.loaded.size(), 4U);
    EXPECT_EQ(rig.mibs.loaded.back(), "/usr/share/snmp/mibs/talvern.mib");
}

}  // namespace
}  // namespace talvern

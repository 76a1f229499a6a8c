/*
 * Checks IniProfile reading and writing single keys in an INI file in the virtual platform's
 * temporary folder. Reads match section and key names regardless of case, cut the value to the
 * given limit and fall back to the default for a missing key or file. Writes replace or add one
 * key, keep every other line and leave the file readable and writable by its owner only.
 */
#include "core/platform/ini_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/virtual/virtual_platform.h"

namespace talvern {
namespace {

namespace fs = std::filesystem;

class IniProfileTest : public ::testing::Test {
protected:
    std::string text() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    sim::VirtualPlatform rig;  // for its temporary folder
    // rig is declared before path, so its folder exists when path is built.
    std::string path = (rig.folder / "IPset.INI").string();
    IniProfile profile;
};

TEST_F(IniProfileTest, ReadsKeysWithoutRegardToCaseAndCutsToTheLimit) {
    std::ofstream(path) << "[tcp_ip]\r\nIp_0 = 10.0.0.1.9.\r\n[Community]\r\nRead=abcdefghijklmnopqrstuvwxyz\r\n";
    EXPECT_EQ(profile.read(path, "TCP_IP", "IP_0", "", 255), "10.0.0.1.9.");
    // A limit of 19 returns the first 19 characters of the 26.
    EXPECT_EQ(profile.read(path, "Community", "Read", "", 19), "abcdefghijklmnopqrs");
    EXPECT_EQ(profile.read(path, "Community", "Set", "none", 20), "none");
    EXPECT_EQ(profile.read((rig.folder / "missing.INI").string(), "TCP_IP", "IP_0", "", 255), "");
}

TEST_F(IniProfileTest, WritesReplaceOrAddKeysAndKeepTheRest) {
    std::ofstream(path) << "; note\r\n[TCP_IP]\r\nIP_0=1.2.3.4..\r\n\r\n[Other]\r\nx=1\r\n";
    // A replaced key takes the case given to write. A new key goes into its section ahead of the
    // blank line, and a new section is added at the end.
    ASSERT_TRUE(profile.write(path, "tcp_ip", "ip_0", "5.6.7.8.9."));
    ASSERT_TRUE(profile.write(path, "TCP_IP", "IP_1", "....."));
    ASSERT_TRUE(profile.write(path, "Community", "Read", "public"));
    EXPECT_EQ(
        text(),
        "; note\r\n[TCP_IP]\r\nip_0=5.6.7.8.9.\r\nIP_1=.....\r\n\r\n[Other]\r\nx=1\r\n[Community]\r\nRead=public\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // No temporary file is left beside the profile.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(IniProfileTest, FirstWriteCreatesTheFile) {
    ASSERT_TRUE(profile.write(path, "Community", "Set", "private"));
    EXPECT_EQ(profile.read(path, "Community", "Set", "", 20), "private");
}

}  // namespace
}  // namespace talvern

/*
 * Checks how the SNMP agent's port and protocol version are read from an IPset.INI file in a fresh
 * temporary folder. Each case rewrites the file and reads it again through the same IniProfile. A
 * missing file, or a value outside the accepted forms, gives port 161 or version 1.
 */
#include "netsnmp/snmp_agent_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/ini_profile.h"

namespace talvern {
namespace {

TEST(SnmpAgentPort, ComesFromTheSettingsFileOr161) {
    std::string folder = (std::filesystem::temp_directory_path() / "snmp-port-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/IPset.INI";
    IniProfile profile;
    EXPECT_EQ(snmp_agent_port(profile, path), 161) << "no file";

    // Only whole numbers from 1 to 65535 are taken: empty text, zero, one past the range, a sign
    // or a trailing letter all fall back to 161.
    const std::pair<const char*, int> cases[] = {
        {"1161", 1161}, {"65535", 65535}, {"", 161}, {"0", 161}, {"65536", 161}, {"-5", 161}, {"16x", 161},
    };
    for (const auto& [text, port] : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back.
        std::ofstream(path) << "[Community]\nRead=public\n[SNMP]\nPort=" << text << "\n";
        EXPECT_EQ(snmp_agent_port(profile, path), port) << text;
    }
    std::filesystem::remove_all(folder);
}

TEST(SnmpAgentPort, VersionIsOneUnlessTheSettingsFileSays2c) {
    std::string folder = (std::filesystem::temp_directory_path() / "snmp-version-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/IPset.INI";
    IniProfile profile;
    EXPECT_EQ(snmp_version(profile, path), SnmpVersion::v1) << "no file";
    // The case of "2c" does not matter; "3" and empty text fall back to v1 like "1".
    const std::pair<const char*, SnmpVersion> cases[] = {{"2c", SnmpVersion::v2c},
                                                         {"2C", SnmpVersion::v2c},
                                                         {"1", SnmpVersion::v1},
                                                         {"3", SnmpVersion::v1},
                                                         {"", SnmpVersion::v1}};
    for (const auto& [text, version] : cases) {
        std::ofstream(path) << "[SNMP]\nVersion=" << text << "\n";
        EXPECT_EQ(snmp_version(profile, path), version) << text;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace talvern

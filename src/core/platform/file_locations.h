#pragma once

#include <string>
#include <vector>

#include "core/platform/environment.h"

namespace talvern {

constexpr const char* settingsFileName = "IPset.INI";
constexpr const char* systemMibFolder = "/usr/share/snmp/mibs";

// Where the settings file IPset.INI is read and written.
struct SettingsFile {
    std::string path;
    // Every place looked at, in order; `path` is the last.
    std::vector<std::string> looked_at;
    // The folder to create, readable by its owner only, before the file's
    // first write; empty when the file's folder is not ours to create.
    std::string private_folder;
};

// The settings file: `ini_option` (--ini) when given; else IPset.INI in the
// program folder when one is there (a portable copy, the build tree);
// else IPset.INI in $XDG_CONFIG_HOME/talvern, ~/.config/talvern when the
// variable is unset or not an absolute path.
SettingsFile locate_settings_file(const std::string& program_folder, const std::string& ini_option,
                                  const Environment& environment);

// The folder of the MIB files: the program folder when they are there, else
// the system's MIB folder, where an installed console puts them.
std::string locate_mib_folder(const std::string& program_folder, const Environment& environment);

}  // namespace talvern

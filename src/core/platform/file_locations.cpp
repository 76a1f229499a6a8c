/*
 * Picks the settings file and the MIB folder from the program folder, the --ini option and the
 * environment. Every variable and existence check goes through the given Environment.
 */
#include "core/platform/file_locations.h"

namespace talvern {

namespace {

// Joins with exactly one slash: "/opt/t" and "/opt/t/" with "x" both give "/opt/t/x"; an empty
// folder gives the bare name.
std::string in_folder(std::string folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

// $XDG_CONFIG_HOME, or ~/.config; empty when neither can be told.
std::string config_home(const Environment& environment) {
    const std::string xdg = environment.variable("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    const std::string home = environment.variable("HOME");
    return home.empty() ? "" : in_folder(home, ".config");
}

}  // namespace

SettingsFile locate_settings_file(const std::string& program_folder, const std::string& ini_option,
                                  const Environment& environment) {
    if (!ini_option.empty()) return {ini_option, {ini_option}, ""};
    const std::string beside = in_folder(program_folder, settingsFileName);
    const std::string home = config_home(environment);
    // With no known home, the program folder is the only choice even when the file is not there
    // yet.
    if (environment.exists(beside) || home.empty()) return {beside, {beside}, ""};
    const std::string folder = in_folder(home, "talvern");
    const std::string path = in_folder(folder, settingsFileName);
    return {path, {beside, path}, folder};
}

std::string locate_mib_folder(const std::string& program_folder, const Environment& environment) {
    return environment.exists(in_folder(program_folder, "talvern.mib")) ? program_folder : systemMibFolder;
}

}  // namespace talvern

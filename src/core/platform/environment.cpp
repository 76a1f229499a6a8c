/*
 * Reads the real process environment and file system; an unset variable reads as empty, and a path
 * whose check fails counts as absent instead of throwing.
 */
#include "core/platform/environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace talvern {

std::string SystemEnvironment::variable(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? "" : value;
}

bool SystemEnvironment::exists(const std::string& path) const {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace talvern

#pragma once

#include "core/platform/profile.h"

namespace talvern {

// Settings files in the INI format: "[section]" headers and "key=value"
// lines, names matched without regard to case. Writes replace the file
// whole and atomically, readable by its owner only.
class IniProfile : public Profile {
public:
    std::string read(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& fallback, std::size_t max_chars) const override;
    bool write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value) override;
    bool write_all(const std::string& path, const std::vector<ProfileEntry>& entries) override;
};

}  // namespace talvern

#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talvern {

struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};

// A settings file of sections and "key=value" lines.
class Profile {
public:
    virtual ~Profile() = default;
    // The value of `key` in `section`, cut to `max_chars`; `fallback` when
    // the file, section or key is missing.
    virtual std::string read(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& fallback, std::size_t max_chars) const = 0;
    // Writes the key, creating file and section as needed. False on failure.
    virtual bool write(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value) = 0;
    // Writes every entry in order in one replacement of the file: it holds
    // all of them or, on failure (false), none.
    virtual bool write_all(const std::string& path, const std::vector<ProfileEntry>& entries) = 0;
};

}  // namespace talvern

#pragma once

#include <string>

#include "core/platform/profile.h"

namespace talvern {

// A profile whose files live in a folder of the user's own: before the first
// write the folder, and each missing folder above it, is created readable
// by its owner only. Reads and writes go to `files`.
class PrivateFolderProfile : public Profile {
public:
    // An empty `folder` creates nothing.
    PrivateFolderProfile(Profile& files, std::string folder) : files_(files), folder_(std::move(folder)) {}

    std::string read(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& fallback, std::size_t max_chars) const override;
    bool write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value) override;
    bool write_all(const std::string& path, const std::vector<ProfileEntry>& entries) override;

private:
    void make_folder() const;

    Profile& files_;
    std::string folder_;
};

}  // namespace talvern

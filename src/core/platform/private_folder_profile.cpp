/*
 * Wraps another profile. Reads pass straight through to it. Each write first makes sure the
 * configured folder and its missing parents exist, then hands the same arguments to the wrapped
 * profile and returns its result. Folder creation walks up from the folder, collecting the missing
 * levels, then creates them from the outermost down.
 */
#include "core/platform/private_folder_profile.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace talvern {

std::string PrivateFolderProfile::read(const std::string& path, const std::string& section, const std::string& key,
                                       const std::string& fallback, std::size_t max_chars) const {
    return files_.read(path, section, key, fallback, max_chars);
}

bool PrivateFolderProfile::write(const std::string& path, const std::string& section, const std::string& key,
                                 const std::string& value) {
    make_folder();
    return files_.write(path, section, key, value);
}

bool PrivateFolderProfile::write_all(const std::string& path, const std::vector<ProfileEntry>& entries) {
    make_folder();
    return files_.write_all(path, entries);
}

// Failures are left to the write that follows, which reports them.
void PrivateFolderProfile::make_folder() const {
    namespace fs = std::filesystem;
    if (folder_.empty()) return;
    std::error_code error;
    std::vector<fs::path> missing;
    // Walks up until a folder exists or the path runs out: for "/a/b/c" with only "/a" existing,
    // missing holds "/a/b/c" and then "/a/b".
    for (fs::path folder(folder_); !folder.empty() && !fs::exists(folder, error); folder = folder.parent_path()) {
        missing.push_back(folder);
        // At a root the parent is the path itself, so this stops the walk there.
        if (folder == folder.parent_path()) break;
    }
    // Goes outermost first because create_directory makes one level only; once one level fails, no
    // deeper level can be made, so the rest are skipped.
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (!fs::create_directory(*folder, error)) return;
        // Replace sets exactly owner read, write and search, whatever the umask gave; an error
        // here is only recorded in `error`.
        fs::permissions(*folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
}

}  // namespace talvern

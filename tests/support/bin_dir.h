#pragma once

#include <filesystem>

namespace talvern::testing {

// The folder with the built programs and the MIB files: every test program
// is built into it too.
inline std::filesystem::path bin_dir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

}  // namespace talvern::testing

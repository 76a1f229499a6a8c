// The settings-file reader on any file, asked for any section and key; then
// a write of a plain value, which must read back as written.
#include "core/platform/ini_profile.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "check.h"

namespace {

// A folder of this process's own, removed when the process ends.
struct ScratchFolder {
    ScratchFolder() {
        path = std::filesystem::temp_directory_path() / ("talvern-fuzz-ini-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

bool has_any(const std::string& text, const char* characters) {
    return text.find_first_of(characters) != std::string::npos;
}

bool trimmed(const std::string& text) {
    return text.empty() || (!has_any(text.substr(0, 1), " \t\r") && !has_any(text.substr(text.size() - 1), " \t\r"));
}

// Names and values a settings file can hold on one line and give back whole.
bool plain(const std::string& section, const std::string& key, const std::string& value) {
    return trimmed(section) && trimmed(key) && trimmed(value) && !key.empty() && key.front() != '[' &&
           !has_any(section, "\n\r]") && !has_any(key, "\n\r=") && !has_any(value, "\n\r") &&
           section.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder;
    FuzzedDataProvider in(data, size);
    const auto max_chars = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::string section = in.ConsumeRandomLengthString(64);
    const std::string key = in.ConsumeRandomLengthString(64);
    const std::string value = in.ConsumeRandomLengthString(256);
    const std::string contents = in.ConsumeRemainingBytesAsString();
    const std::string path = (folder.path / "IPset.INI").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;

    talvern::IniProfile profile;
    check(profile.read(path, section, key, value, max_chars).size() <= max_chars, "a read keeps to its size limit");
    if (!plain(section, key, value)) return 0;
    check(profile.write(path, section, key, value), "a write succeeds");
    check(profile.read(path, section, key, "", 1000) == value, "a written value reads back");
    return 0;
}

/*
 * Reads and writes INI-style files as whole lists of lines: each read rescans the file, and each
 * write reads every line, edits them in memory and replaces the file through a temporary copy.
 * Section and key names match case-insensitively after trimming. A missing file reads as no lines,
 * so reads fall back and writes create it.
 */
#include "core/platform/ini_profile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace talvern {

namespace {

// Strips blanks, tabs and carriage returns from both ends; " \t " gives "".
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Drops a trailing carriage return so that CRLF files read like LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::string> section_name(const std::string& line) {
    const std::string t = trim(line);
    // "  [Main] " names Main; "[]" names the empty section.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return trim(t.substr(1, t.size() - 2));
}

// The key of a "key=value" line, or nothing.
std::optional<std::string> key_name(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(line.substr(0, eq));
}

}  // namespace

// The first matching key wins, and a section repeated later is searched too. Value and fallback
// are both cut to max_chars: "COM12" with max_chars 3 gives "COM".
std::string IniProfile::read(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& fallback, std::size_t max_chars) const {
    bool in_section = false;
    for (const std::string& line : read_lines(path)) {
        if (const auto name = section_name(line)) {
            in_section = same_name(*name, section);
            continue;
        }
        if (!in_section) continue;
        if (const auto name = key_name(line); name && same_name(*name, key))
            return trim(line.substr(line.find('=') + 1)).substr(0, max_chars);
    }
    return fallback.substr(0, max_chars);
}

namespace {

// Sets `entry` in the lines of a file: replaces the key in its section, or
// adds it at the end of the section, or adds the section.
void put_entry(std::vector<std::string>& lines, const ProfileEntry& entry) {
    const std::string line = entry.key + "=" + entry.value;
    std::optional<std::size_t> section_end;  // index after the section's last line
    bool in_section = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = section_name(lines[i])) {
            in_section = same_name(*name, entry.section);
            if (in_section) section_end = i + 1;
            continue;
        }
        if (!in_section) continue;
        // section_end moves past each non-blank line, so a new key goes after the section's last
        // content and ahead of any trailing blank lines; with a repeated section, the last
        // occurrence is used.
        if (!trim(lines[i]).empty()) section_end = i + 1;
        // Only the first matching key is replaced; later duplicates stay.
        if (const auto name = key_name(lines[i]); name && same_name(*name, entry.key)) {
            lines[i] = line;
            return;
        }
    }
    if (section_end) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*section_end), line);
    } else {
        lines.push_back("[" + entry.section + "]");
        lines.push_back(line);
    }
}

}  // namespace

bool IniProfile::write(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value) {
    return write_all(path, {{section, key, value}});
}

bool IniProfile::write_all(const std::string& path, const std::vector<ProfileEntry>& entries) {
    std::vector<std::string> lines = read_lines(path);
    for (const ProfileEntry& entry : entries) put_entry(lines, entry);

    namespace fs = std::filesystem;
    // Until the rename, path keeps the old file, so a failed write leaves it untouched and returns
    // false.
    const std::string temporary = path + ".tmp";
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        // Owner-only before anything is written: the file may hold communities.
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
        if (error) return false;
        for (const std::string& line : lines) out << line << "\r\n";
        if (!out.flush()) return false;
    }
    fs::rename(temporary, path, error);
    return !error;
}

}  // namespace talvern

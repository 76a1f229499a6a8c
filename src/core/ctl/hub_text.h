#pragma once

#include <optional>
#include <string>

namespace talvern {

// The hub's texts are Windows-1252 bytes; files of talvern-ctl hold UTF-8.
std::string hub_text_to_utf8(const std::string& hub_text);
// Nothing when `utf8` is not UTF-8 or holds a character Windows-1252 lacks.
std::optional<std::string> utf8_to_hub_text(const std::string& utf8);

}  // namespace talvern

#pragma once

#include <QString>
#include <string>

namespace talvern::qt {

// The console's texts are Windows-1252 bytes; widgets hold QStrings. These
// convert at the widget boundary and nowhere else.
QString from_cp1252(const std::string& bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string to_cp1252(const QString& text);

// A caption whose "&" marks a mnemonic, as plain text: "&&" is one
// ampersand, a single "&" disappears.
QString plain_caption(const std::string& caption);

}  // namespace talvern::qt

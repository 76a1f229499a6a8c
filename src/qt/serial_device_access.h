#pragma once

#include <string>

namespace talvern::qt {

// Why a serial device refused to open with a permission error, in the
// operator's terms: another program holds a device the user may open, or the
// user may not open it, and then which group to join.
std::string permission_reason(const std::string& device_path);

}  // namespace talvern::qt

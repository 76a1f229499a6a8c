#pragma once

#include <string>

#include "core/history/power_history.h"

namespace talvern {

// The header row of a recording: every column with its unit.
std::string readings_csv_header();

// One row: the local time in ISO 8601 with its offset, the link, the unit's
// total power, then each port's power, voltage, current and status text, as
// the window shows them.
std::string readings_csv_row(const PowerSample& sample, const std::string& link);

// "2026-12-14T12:00:02+01:00": the local time, to the second.
std::string iso8601_local(const WallTime& time);

}  // namespace talvern

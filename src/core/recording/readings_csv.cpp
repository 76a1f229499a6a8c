/*
 * Turns power history samples into CSV text for a recording. The header names four columns for
 * each port, and each row holds the local timestamp, the link, the total power and each port's
 * readings. Text fields go through csv_field quoting, numbers through shortest_text or to_string,
 * and iso8601_local builds the timestamp from a WallTime's epoch seconds and UTC offset.
 */
#include "core/recording/readings_csv.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/telemetry/decoders.h"
#include "core/telemetry/number_text.h"

namespace talvern {

namespace {

// A field as CSV has it: quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text) {
    // A field without a comma, quote or line end goes out unchanged. Otherwise each quote is
    // doubled and the whole field is enclosed in quotes, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::string readings_csv_header() {
    std::string header = "Time (local ISO 8601),Link,Total Power (W)";
    for (int port = 1; port <= portCount; ++port) {
        const std::string name = "Port " + std::to_string(port);
        header += "," + name + " Power (mW)," + name + " Voltage (V)," + name + " Current (mA)," + name + " Status";
    }
    return header;
}

std::string readings_csv_row(const PowerSample& sample, const std::string& link) {
    const PowerReading& reading = sample.reading;
    std::string row = iso8601_local(sample.time) + "," + csv_field(link) + "," +
                      shortest_text(static_cast<float>(reading.total_dw) / 10.0F);
    for (const PortReading& port : reading.ports) {
        row += "," + std::to_string(port.power_mw) + "," + shortest_text(static_cast<float>(port.voltage_dv) / 10.0F) +
               "," + std::to_string(port.current_ma) + "," + csv_field(port_mode_caption(port.mode));
    }
    return row;
}

std::string iso8601_local(const WallTime& time) {
    using namespace std::chrono;
    // The offset is added before the split into date and clock, so every field shows local time,
    // and fractions of a second are floored away. Example: 3600.7 s at offset +3600 gives
    // 1970-01-01T02:00:00+01:00.
    const auto local = static_cast<long long>(std::floor(time.epoch_seconds)) + time.utc_offset_seconds;
    const sys_seconds moment{seconds{local}};
    const auto day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss clock{moment - day};
    const int offset_minutes = std::abs(time.utc_offset_seconds) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), time.utc_offset_seconds < 0 ? '-' : '+',
                  offset_minutes / 60, offset_minutes % 60);
    return text;
}

}  // namespace talvern

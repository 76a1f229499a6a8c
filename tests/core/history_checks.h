#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/forms/main_form.h"
#include "core/history/power_history.h"
#include "core/recording/readings_csv.h"
#include "core/telemetry/decoders.h"
#include "core/telemetry/number_text.h"
#include "sim/virtual/virtual_event_loop.h"

// Checks shared by the history tests of both links.
namespace talvern::testing {

inline constexpr sim::VirtualEventLoop::Micros second = 1'000'000;
inline constexpr sim::VirtualEventLoop::Micros minute = 60 * second;

inline std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines = split(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the window shows of the hub's power, as texts: the unit's total,
// then each port's power, voltage, current and status.
inline std::vector<std::string> window_texts(const MainForm& form) {
    std::vector<std::string> texts{form.BOX_PWR.caption()};
    for (std::size_t p = 0; p < portCount; ++p) {
        texts.insert(texts.end(), {form.PORT_POWER[p].caption(), form.PORT_VOLTAGE[p].caption(),
                                   form.PORT_CURRENT[p].caption(), form.PORT_STATUS[p].caption()});
    }
    return texts;
}

// The same texts made from a sample of the history.
inline std::vector<std::string> sample_texts(const PowerSample& sample) {
    std::vector<std::string> texts{shortest_text(static_cast<float>(sample.reading.total_dw) / 10.0F)};
    for (const PortReading& port : sample.reading.ports) {
        texts.insert(texts.end(),
                     {std::to_string(port.power_mw), shortest_text(static_cast<float>(port.voltage_dv) / 10.0F),
                      std::to_string(port.current_ma), port_mode_caption(port.mode)});
    }
    return texts;
}

// A temporary folder in memory, removed with everything in it.
struct ScratchFolder {
    ScratchFolder() {
        std::string name = "/dev/shm/talvern-history-XXXXXX";
        if (std::filesystem::is_directory("/dev/shm") && ::mkdtemp(name.data())) path = name;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Each sample holds what the window showed when it was taken, and the CSV
// file has a header and one row of the same values per sample.
inline void expect_recorded_as_shown(const PowerHistory& history, const std::vector<std::vector<std::string>>& shown,
                                     const std::filesystem::path& csv, const std::string& link) {
    ASSERT_EQ(shown.size(), history.size());
    for (std::size_t i = 0; i < history.size(); ++i) ASSERT_EQ(sample_texts(history.at(i)), shown[i]) << i;
    const std::vector<std::string> lines = lines_of(file_text(csv));
    ASSERT_EQ(lines.size(), history.size() + 1);
    const std::vector<std::string> header = split(lines[0], ',');
    ASSERT_EQ(header.size(), 3U + 4U * portCount);
    EXPECT_EQ(header[2], "Total Power (W)");
    EXPECT_EQ(header[3 + 4 * 23 + 1], "Port 24 Voltage (V)");
    for (std::size_t i = 0; i < history.size(); ++i) {
        const std::vector<std::string> row = split(lines[i + 1], ',');
        ASSERT_EQ(row.size(), header.size()) << i;
        EXPECT_EQ(row[0], iso8601_local(history.at(i).time));
        EXPECT_EQ(row[1], link);
        ASSERT_EQ(std::vector<std::string>(row.begin() + 2, row.end()), shown[i]) << i;
    }
}

}  // namespace talvern::testing

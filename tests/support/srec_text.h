#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace talvern::testing {

// A data record: S1 with a 16-bit or S2 with a 24-bit `address`, its
// checksum worked out here.
inline std::string data_record(char type, std::uint32_t address, const std::vector<std::uint8_t>& data) {
    const int address_bytes = type == '1' ? 2 : 3;
    std::vector<std::uint8_t> bytes{
        static_cast<std::uint8_t>(data.size() + static_cast<std::size_t>(address_bytes) + 1)};
    for (int i = address_bytes - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string text = std::string("S") + type;
    char hex[3];
    for (const std::uint8_t b : bytes) {
        sum += b;
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFFU);
    return text + hex;
}

// A header, `records` S2 records of 32 bytes each and an S8 termination
// record, with the image they carry.
struct Firmware {
    std::vector<std::string> lines;
    std::map<std::uint32_t, std::uint8_t> image;
};

inline Firmware make_firmware(int records) {
    Firmware fw;
    fw.lines.push_back("S00F000068656C6C6F202020202000003C");
    for (int r = 0; r < records; ++r) {
        std::vector<std::uint8_t> data;
        const auto address = static_cast<std::uint32_t>(r) * 32U;
        for (std::uint32_t i = 0; i < 32; ++i) {
            data.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(r) * 7U + i * 13U) & 0xFFU));
            fw.image[address + i] = data.back();
        }
        fw.lines.push_back(data_record('2', address, data));
    }
    fw.lines.push_back("S804000000FB");
    return fw;
}

// Writes `lines`, each followed by `ending`, to `path`.
inline void write_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                        const std::string& ending = "\r\n") {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << ending;
}

}  // namespace talvern::testing

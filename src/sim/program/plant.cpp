/*
 * Turns a port list from the command line, a seed, or nothing at all into the hub's plant:
 * PlantEntry items of powered devices by 0-based port. parse_plant checks each
 * "PORT:CLASS[:MILLIWATTS]" item with whole_number and split. It fills the draw from
 * typical_draw_mw unless the item gives one, and the first bad item rejects the whole list.
 * random_plant builds the same kind of list from a seeded generator, and default_plant is a fixed
 * list run through parse_plant.
 */
#include "sim/program/plant.h"

#include <charconv>
#include <random>
#include <sstream>

namespace talvern::sim {

namespace {

// Accepts only text that is one whole decimal number and nothing else: "12" gives 12, while "",
// "12a", " 12" and a value beyond the range of long give nullopt.
std::optional<long> whole_number(const std::string& text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Keeps empty fields, including one after a trailing separator, so "1:3," splits into "1:3" and
// "", and that empty item then fails in parse_plant. An empty text gives no parts, so
// parse_plant("") returns an empty plant.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

}  // namespace

std::uint16_t typical_draw_mw(int pd_class) {
    static constexpr std::uint16_t draws[] = {9000, 3000, 5500, 11500, 14500};
    return pd_class >= 0 && pd_class <= 4 ? draws[pd_class] : 0;
}

std::optional<std::vector<PlantEntry>> parse_plant(const std::string& list, int port_count) {
    std::vector<PlantEntry> plant;
    if (list == "none") return plant;
    // Marks each port once it is used, so a second entry for the same port makes the whole list
    // invalid.
    std::vector<bool> taken(static_cast<std::size_t>(port_count), false);
    for (const std::string& item : split(list, ',')) {
        const std::vector<std::string> fields = split(item, ':');
        if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
        const auto port = whole_number(fields[0]);
        const auto pd_class = whole_number(fields[1]);
        // The bounds check runs before the lookup in taken, so the index is always 0 to
        // port_count-1.
        if (!port || *port < 1 || *port > port_count || taken[static_cast<std::size_t>(*port - 1)]) return std::nullopt;
        if (!pd_class || *pd_class < 0 || *pd_class > 4) return std::nullopt;
        PoweredDevice device{.pd_class = static_cast<int>(*pd_class),
                             .draw_mw = typical_draw_mw(static_cast<int>(*pd_class))};
        if (fields.size() == 3) {
            const auto draw = whole_number(fields[2]);
            if (!draw || *draw < 0 || *draw > 65535) return std::nullopt;
            device.draw_mw = static_cast<std::uint16_t>(*draw);
        }
        taken[static_cast<std::size_t>(*port - 1)] = true;
        // Stored 0-based: "5:0" becomes port 4 with a class 0 device drawing 9000 mW.
        plant.push_back({static_cast<int>(*port - 1), device});
    }
    return plant;
}

std::vector<PlantEntry> random_plant(std::uint32_t seed, int port_count) {
    std::mt19937 random(seed);
    std::vector<PlantEntry> plant;
    for (int port = 0; port < port_count; ++port) {
        // Each port takes its random draws in a fixed order (present, class, draw, voltage), so
        // one seed always gives the same plant; adding or reordering a draw changes the plant that
        // every seed produces.
        if (std::bernoulli_distribution(0.5)(random)) continue;
        const int pd_class = std::uniform_int_distribution<int>(0, 4)(random);
        const int typical = typical_draw_mw(pd_class);
        // Between 60% and 100% of the typical draw: class 2, typical 5500, gives 3300 to 5500.
        const int draw = std::uniform_int_distribution<int>(typical * 6 / 10, typical)(random);
        const int voltage = std::uniform_int_distribution<int>(470, 530)(random);
        plant.push_back({port,
                         {.pd_class = pd_class,
                          .draw_mw = static_cast<std::uint16_t>(draw),
                          .voltage_dv = static_cast<std::uint16_t>(voltage)}});
    }
    return plant;
}

std::vector<PlantEntry> default_plant(int port_count) {
    // Ports 1, 2, 3, 5 and 8: a camera, a phone, a sensor, an access point, a second camera.
    return *parse_plant("1:3,2:2,3:1,5:0,8:3:9800", port_count);
}

}  // namespace talvern::sim

#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern::testing {

using Micros = sim::VirtualEventLoop::Micros;
constexpr Micros second = 1'000'000;

// Cuts what the console wrote into frames by their request code.
inline std::vector<Bytes> split_frames(const Bytes& written) {
    static const std::map<std::uint8_t, std::size_t> lengths{{0, 3}, {1, 8}, {2, 20}, {3, 19}, {4, 3},
                                                             {5, 4}, {8, 4}, {9, 4},  {12, 3}};
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at < written.size();) {
        const auto known = lengths.find(written[at]);
        const std::size_t length = known == lengths.end() ? written.size() - at : known->second;
        frames.emplace_back(written.begin() + static_cast<std::ptrdiff_t>(at),
                            written.begin() + static_cast<std::ptrdiff_t>(std::min(at + length, written.size())));
        at += length;
    }
    return frames;
}

// A console on the serial link to a simulated 24-port hub on COM1, in virtual time.
class LinkedConsole : public VirtualConsole {
public:
    explicit LinkedConsole(const sim::ResponderOptions& options = {}) : hub(rig.loop, rig.serial, 1, {}, options) {
        rig.loop.run_for(3 * second);  // the powered devices settle
    }

    // Starts the console, links it to COM1 through the link dialog and lets
    // the first read sweep finish; forgets its frames.
    void link() {
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        load_main_window(console);
        rig.loop.run_for(second);
        rig.serial.take_written();
    }
    std::vector<Bytes> frames() { return split_frames(rig.serial.take_written()); }
    // The frames of one request code among those written since the last call.
    static std::vector<Bytes> of_code(const std::vector<Bytes>& frames, std::uint8_t code) {
        std::vector<Bytes> picked;
        for (const Bytes& f : frames)
            if (!f.empty() && f[0] == code) picked.push_back(f);
        return picked;
    }
    bool log_has(const std::string& text) const {
        for (const auto& line : console.main.DebugLog.items())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    sim::VirtualHub hub;
    LinkState& state = console.state;
    MainForm& form = console.main;
};

}  // namespace talvern::testing

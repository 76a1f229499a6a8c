#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/platform/serial_port.h"

namespace talvern::sim {

// Faults the hub can put on its replies, each with a probability from 0 to 1.
struct FaultOptions {
    double drop = 0;     // the reply is not sent
    double corrupt = 0;  // one byte of the reply is changed
    double garbage = 0;  // one to four random bytes go out before the reply
    double split = 0;    // the reply goes out in two parts with a pause between
    double restart = 0;  // the hub restarts part-way through the reply
    // After this many replies the hub falls silent ...
    std::optional<unsigned> silent_after{};
    // ... for this long, in microseconds; without it, for good.
    std::optional<std::int64_t> silent_for{};
    std::int64_t split_pause = 20'000;
    std::uint32_t seed = 1;
};

// Decides, reply by reply, what actually goes on the line.
class FaultInjector {
public:
    struct Chunk {
        std::int64_t delay = 0;  // after the previous chunk's send
        Bytes bytes;
    };
    struct Plan {
        std::vector<Chunk> chunks;        // empty: nothing is sent
        std::vector<std::string> faults;  // names of the faults applied, for traces
        bool restart = false;             // the hub restarts after the chunks
    };

    explicit FaultInjector(const FaultOptions& options = {}) : options_(options), random_(options.seed) {}

    // What to send for `reply` at time `now` (microseconds).
    Plan plan(const Bytes& reply, std::int64_t now);

private:
    bool chance(double probability);
    std::uint8_t random_byte();

    FaultOptions options_;
    std::mt19937 random_;
    unsigned sent_ = 0;
    std::optional<std::int64_t> silent_since_;
};

}  // namespace talvern::sim

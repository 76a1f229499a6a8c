#pragma once

#include <cstdint>
#include <functional>

#include "core/platform/serial_port.h"

namespace talvern::sim {

// What the simulated hub needs from its surroundings: a clock, deferred
// actions and a line to write to. Tests give it virtual time and an
// in-memory line; the program gives it the real clock and a pseudo-terminal.
class HubIo {
public:
    using Micros = std::int64_t;

    virtual ~HubIo() = default;
    // Microseconds on a clock that never goes back.
    virtual Micros now() const = 0;
    // Runs `action` once, `delay` microseconds from now.
    virtual void schedule(Micros delay, std::function<void()> action) = 0;
    // Sends bytes to the console.
    virtual void write(const Bytes& bytes) = 0;
};

}  // namespace talvern::sim

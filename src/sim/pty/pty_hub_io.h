#pragma once

#include <chrono>
#include <deque>
#include <map>

#include "sim/serial/hub_io.h"

namespace talvern::sim {

// The hub's clock, deferred actions and line for the real program: the
// monotonic clock, a timer queue the poll loop turns, and writes to the
// pseudo-terminal's master, paced at 19200 baud (10 bits a byte) unless
// pacing is off. Bytes written while no client holds the line open are lost,
// as on a serial line with nothing attached.
class PtyHubIo : public HubIo {
public:
    static constexpr Micros byteTime = 521;

    PtyHubIo(int fd, bool pacing);

    Micros now() const override;
    void schedule(Micros delay, std::function<void()> action) override;
    void write(const Bytes& bytes) override;

    // When the next timer or paced byte is due; -1 when nothing waits.
    Micros next_due() const;
    // Runs the timers that are due.
    void run_due();
    // Writes what is due; returns whether bytes are held back because the
    // line's buffer is full (then wait until the descriptor is writable).
    bool flush();

private:
    int fd_;
    bool pacing_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::uint64_t sequence_ = 0;
    std::multimap<std::pair<Micros, std::uint64_t>, std::function<void()>> timers_;
    std::deque<std::uint8_t> output_;
    Micros next_byte_ = 0;  // when the next byte may go out
    bool blocked_ = false;
};

}  // namespace talvern::sim

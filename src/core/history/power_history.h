#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/platform/event_loop.h"
#include "core/state/link_state.h"

namespace talvern {

// What the window shows of one port, as numbers.
struct PortReading {
    std::uint16_t power_mw = 0;
    std::uint16_t voltage_dv = 0;  // tenths of a volt
    std::uint16_t current_ma = 0;
    std::uint8_t mode = 9;  // the port mode shown; 9 while none has been
    std::uint8_t pd_class = 0;
};

// What the window shows of the hub's power after a sweep or a port pass.
struct PowerReading {
    std::uint16_t total_dw = 0;  // the unit's total, tenths of a watt
    std::uint16_t limit_w = 0;   // the power limit with both supplies
    std::array<PortReading, portCount> ports{};
};

// What a port's status lamp says, as the marks on its line show it.
enum class PortState { unknown, detecting, connected, disabled, error };
PortState port_state(std::uint8_t mode);

struct PowerSample {
    WallTime time;
    PowerReading reading;
    std::uint32_t state_changes = 0;  // bit p: port p's state differs from the sample before
};

// A day of sweeps at the 2 s poll is 43,200 samples; SNMP passes come every
// 1.8 s at the most, 48,000 a day. Past this the oldest samples go.
constexpr std::size_t historyCapacity = 48'000;

// The bounded history of readings. The decoders keep current() up to date;
// the end of a serial sweep or of an SNMP port pass adds it as a sample.
class PowerHistory {
public:
    using Listener = std::function<void(const PowerSample&)>;

    explicit PowerHistory(std::size_t capacity = historyCapacity) : capacity_(capacity) {}

    PowerReading& current() { return current_; }
    const PowerReading& current() const { return current_; }

    // When the unit's total in current() was decoded last, on the event
    // loop's monotonic clock; -1 before.
    double total_read_at() const { return total_read_at_; }
    void total_read(double at) { total_read_at_ = at; }

    // Keeps current() as the sample of `time`, then tells every listener.
    void add(const WallTime& time);

    std::size_t size() const { return samples_.size(); }
    std::size_t capacity() const { return capacity_; }
    // Memory held for samples, in samples.
    std::size_t reserved() const { return samples_.capacity(); }
    // Sample i, oldest first.
    const PowerSample& at(std::size_t i) const { return samples_[(head_ + i) % samples_.size()]; }
    // The first sample at or after `epoch_seconds` (size() when none is).
    std::size_t first_at_or_after(double epoch_seconds) const;
    // Samples ever added, the ones gone included.
    std::uint64_t added() const { return added_; }

    int subscribe(Listener listener);
    void unsubscribe(int id) { listeners_.erase(id); }

private:
    std::size_t capacity_;
    PowerReading current_;
    double total_read_at_ = -1;
    std::vector<PowerSample> samples_;
    std::size_t head_ = 0;  // index of the oldest sample once the buffer is full
    std::uint64_t added_ = 0;
    std::array<PortState, portCount> last_states_{};
    std::map<int, Listener> listeners_;
    int next_listener_ = 1;
};

}  // namespace talvern

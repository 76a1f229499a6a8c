/*
 * Maps port modes to lamp states and keeps the bounded ring of samples. add() takes a snapshot of
 * current(), flags the ports whose state changed since the last sample, stores the sample and then
 * tells each subscriber.
 */
#include "core/history/power_history.h"

namespace talvern {

// Modes 1 to 5 all count as detecting and 8 as connected; 6, 7 and anything above 9 count as
// error.
PortState port_state(std::uint8_t mode) {
    switch (mode) {
        case 0: return PortState::disabled;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: return PortState::detecting;
        case 8: return PortState::connected;
        case 9: return PortState::unknown;
        default: return PortState::error;
    }
}

void PowerHistory::add(const WallTime& time) {
    PowerSample sample{time, current_};
    for (std::size_t p = 0; p < portCount; ++p) {
        const PortState state = port_state(current_.ports[p].mode);
        // last_states_ starts as all unknown, so the first sample flags only ports whose mode is
        // not 9.
        if (state != last_states_[p]) sample.state_changes |= 1U << p;
        last_states_[p] = state;
    }
    if (samples_.size() < capacity_) {
        // Reserving the whole capacity on the first push means the vector never reallocates while
        // it fills.
        if (samples_.empty()) samples_.reserve(capacity_);
        samples_.push_back(sample);
    } else {
        // Once the buffer is full, head_ marks the oldest slot: that slot is overwritten and head_
        // moves on, so at(0) stays the oldest.
        samples_[head_] = sample;
        head_ = (head_ + 1) % capacity_;
    }
    ++added_;
    // A listener may unsubscribe itself or another while being told.
    const auto listeners = listeners_;
    // The sample just stored is always at(size() - 1).
    for (const auto& [id, listener] : listeners) listener(at(size() - 1));
}

std::size_t PowerHistory::first_at_or_after(double epoch_seconds) const {
    std::size_t low = 0;
    std::size_t high = size();
    // Lower-bound search over at(i), which relies on samples having been added in time order.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (at(mid).time.epoch_seconds < epoch_seconds) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

int PowerHistory::subscribe(Listener listener) {
    const int id = next_listener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

}  // namespace talvern

#include "core/history/power_history.h"

namespace talvern {

void PowerHistory::add(const WallTime& time) {
    if (samples_.size() < capacity_) {
        if (samples_.empty()) samples_.reserve(capacity_);
        samples_.push_back({time, current_});
    } else {
        samples_[head_] = {time, current_};
        head_ = (head_ + 1) % capacity_;
    }
    ++added_;
    // A listener may unsubscribe itself or another while being told.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener(at(size() - 1));
}

std::size_t PowerHistory::first_at_or_after(double epoch_seconds) const {
    std::size_t low = 0;
    std::size_t high = size();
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

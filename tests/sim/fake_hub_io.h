#pragma once

#include <map>
#include <utility>

#include "sim/serial/hub_io.h"

namespace talvern::sim {

// A hand-turned clock and a record of what the hub wrote.
class FakeHubIo : public HubIo {
public:
    Micros now() const override { return now_; }
    void schedule(Micros delay, std::function<void()> action) override {
        queue_.emplace(std::pair{now_ + delay, sequence_++}, std::move(action));
    }
    void write(const Bytes& bytes) override { written_.insert(written_.end(), bytes.begin(), bytes.end()); }

    // Runs everything due within the next `duration` microseconds.
    void run_for(Micros duration) {
        const Micros end = now_ + duration;
        while (!queue_.empty() && queue_.begin()->first.first <= end) {
            auto due = queue_.extract(queue_.begin());
            now_ = due.key().first;
            due.mapped()();
        }
        now_ = end;
    }
    // What was written since the last call.
    Bytes take() { return std::exchange(written_, {}); }

private:
    Micros now_ = 0;
    std::uint64_t sequence_ = 0;
    std::multimap<std::pair<Micros, std::uint64_t>, std::function<void()>> queue_;
    Bytes written_;
};

}  // namespace talvern::sim

#pragma once

#include "core/state/wait_countdown.h"

namespace talvern {

// The countdown's hold on its count: the one way WaitCountdown changes.
class WaitCountdownWriter {
public:
    explicit WaitCountdownWriter(WaitCountdown& countdown) : c_(countdown) {}

    void start(int ticks) { c_.ticks_left_ = ticks; }
    // Returns the ticks left after this one.
    int tick() { return --c_.ticks_left_; }

private:
    WaitCountdown& c_;
};

}  // namespace talvern

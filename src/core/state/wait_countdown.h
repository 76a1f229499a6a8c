#pragma once

namespace talvern {

class WaitCountdownWriter;

// The Waiting window's count; written by the countdown alone.
class WaitCountdown {
public:
    // Ticks left before the window closes itself, the seconds shown plus one.
    int ticks_left() const { return ticks_left_; }

private:
    friend class WaitCountdownWriter;

    int ticks_left_ = 0;
};

}  // namespace talvern

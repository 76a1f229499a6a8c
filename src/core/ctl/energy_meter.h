#pragma once

#include <cstddef>
#include <vector>

namespace talvern {

// Each port's energy, integrated from the power of one read sweep to the
// next (the trapezoid between two sweeps). Across a gap (the link lost, a
// step of the clock, sweeps further apart than `longest_step_s`) nothing is
// counted: the power in between is not known.
class EnergyMeter {
public:
    EnergyMeter(std::size_t ports, double longest_step_s) : joules_(ports, 0.0), longest_step_s_(longest_step_s) {}

    // The power of each port (watts) read by the sweep at `epoch_s`.
    void add(double epoch_s, const std::vector<double>& power_w);
    // The link is lost: the next sweep starts afresh.
    void interrupt() { last_power_w_.clear(); }

    const std::vector<double>& joules() const { return joules_; }

private:
    std::vector<double> joules_;
    std::vector<double> last_power_w_;  // empty: no sweep to integrate from
    double last_s_ = 0;
    double longest_step_s_;
};

}  // namespace talvern

/*
 * Accumulates each port's energy in joules by the trapezoid rule between consecutive sweeps.
 */
#include "core/ctl/energy_meter.h"

#include <algorithm>

namespace talvern {

void EnergyMeter::add(double epoch_s, const std::vector<double>& power_w) {
    const double step = epoch_s - last_s_;
    // Example: 10 W, then 12 W two seconds later, adds (10 + 12) / 2 * 2 = 22 J.
    if (!last_power_w_.empty() && step > 0 && step <= longest_step_s_) {
        const std::size_t ports = std::min({joules_.size(), power_w.size(), last_power_w_.size()});
        for (std::size_t p = 0; p < ports; ++p) joules_[p] += (last_power_w_[p] + power_w[p]) / 2 * step;
    }
    last_power_w_ = power_w;
    last_s_ = epoch_s;
}

}  // namespace talvern

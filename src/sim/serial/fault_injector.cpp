/*
 * Turns each reply into a Plan of chunks, fault names and a restart flag, drawing every random
 * choice from one generator seeded from the options. The silence state and the reply count persist
 * across calls, so each plan depends on every earlier call.
 */
#include "sim/serial/fault_injector.h"

namespace talvern::sim {

bool FaultInjector::chance(double probability) {
    // A zero probability draws nothing, so switching one fault off does not shift the random
    // numbers the other faults get.
    if (probability <= 0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

std::uint8_t FaultInjector::random_byte() {
    return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random_));
}

FaultInjector::Plan FaultInjector::plan(const Bytes& reply, std::int64_t now) {
    Plan plan;
    if (silent_since_) {
        // Without silent_for, over stays false and the hub stays silent from then on.
        const bool over = options_.silent_for && now - *silent_since_ >= *options_.silent_for;
        if (!over) {
            plan.faults.push_back("silent");
            return plan;
        }
        // When the silence is over the count starts again: with silent_after 3 and silent_for 1 s,
        // three more replies go out before the next silence. This reply then continues down the
        // usual path.
        silent_since_.reset();
        sent_ = 0;
    }
    if (options_.silent_after && sent_ >= *options_.silent_after) {
        silent_since_ = now;
        plan.faults.push_back("silent");
        return plan;
    }
    // A dropped reply returns before sent_ is counted, so drops do not bring the silence nearer.
    if (chance(options_.drop)) {
        plan.faults.push_back("dropped");
        return plan;
    }
    ++sent_;
    Bytes bytes;
    if (chance(options_.garbage)) {
        const int count = std::uniform_int_distribution<int>(1, 4)(random_);
        for (int i = 0; i < count; ++i) bytes.push_back(random_byte());
        plan.faults.push_back("garbage");
    }
    const std::size_t body = bytes.size();
    bytes.insert(bytes.end(), reply.begin(), reply.end());
    if (!reply.empty() && chance(options_.corrupt)) {
        // The changed byte is picked within the reply itself, past any garbage, and XOR with a
        // value from 1 to 255 always changes it.
        const auto at = body + std::uniform_int_distribution<std::size_t>(0, reply.size() - 1)(random_);
        bytes[at] ^= static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 255)(random_));
        plan.faults.push_back("corrupted");
    }
    // Restart is checked before split. The cut falls between 1 and size-1, so the part sent is
    // never empty or whole, and the rest of the reply is never sent.
    if (bytes.size() > 1 && chance(options_.restart)) {
        const auto cut = std::uniform_int_distribution<std::size_t>(1, bytes.size() - 1)(random_);
        plan.chunks.push_back({0, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))});
        plan.faults.push_back("cut short by a restart");
        plan.restart = true;
        return plan;
    }
    if (bytes.size() > 1 && chance(options_.split)) {
        const auto cut = std::uniform_int_distribution<std::size_t>(1, bytes.size() - 1)(random_);
        plan.chunks.push_back({0, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))});
        // The second chunk's delay counts from the send of the first.
        plan.chunks.push_back(
            {options_.split_pause, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end())});
        plan.faults.push_back("split");
        return plan;
    }
    plan.chunks.push_back({0, std::move(bytes)});
    return plan;
}

}  // namespace talvern::sim

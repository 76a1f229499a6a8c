/*
 * Simulates a batch of SNMP gets in virtual time. send_get asks InProcessSnmp whether and when the
 * agent answers, then posts one event per get on the VirtualEventLoop. That event builds the
 * ScanAnswer, and collect hands the answers out. A shared generation counter lets cancel_all
 * invalidate every get still queued.
 */
#include "sim/snmp/in_process_scanner.h"

#include <algorithm>
#include <utility>

namespace talvern::sim {

void InProcessScanner::send_get(int tag, const std::string& address, const std::string& community,
                                const std::string& identifier, int timeout_ms) {
    ++sends_;
    most_in_flight_ = std::max(most_in_flight_, ++in_flight_);
    std::string from;
    const auto delay = agents_.answer_delay_ms(address, community, timeout_ms, from);
    // A get that gets no answer still arrives, as an unanswered ScanAnswer at the full timeout.
    const int at_ms = delay ? *delay : timeout_ms;
    // A get cancelled before its time belongs to an older generation and is dropped.
    loop_.post(static_cast<VirtualEventLoop::Micros>(at_ms) * 1000,
               [this, tag, address, community, identifier, from, answered = delay.has_value(),
                generation = *generation_, current = generation_] {
                   // Stale events return before touching in_flight_, which cancel_all has already
                   // reset to 0.
                   if (generation != *current) return;
                   --in_flight_;
                   ScanAnswer answer{tag, answered, 0, "", from};
                   if (answered) {
                       SnmpRequest request;
                       request.community = community;
                       request.identifier = identifier;
                       // The agent answers when the event fires, so it sees the hub as it is at
                       // that moment. The error status is passed on without any SNMPv1 mapping.
                       agents_.answer_now(address, request);
                       answer.error_status = request.error_status;
                       answer.value = request.value;
                   }
                   arrived_.push_back(answer);
               });
}

// Answers come out in arrival order, and the list is left empty.
std::vector<ScanAnswer> InProcessScanner::collect() { return std::exchange(arrived_, {}); }

void InProcessScanner::cancel_all() {
    ++*generation_;
    arrived_.clear();
    in_flight_ = 0;
}

}  // namespace talvern::sim

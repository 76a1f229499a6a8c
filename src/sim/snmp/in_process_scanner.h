#pragma once

#include <memory>
#include <vector>

#include "core/platform/snmp_scanner.h"
#include "sim/snmp/in_process_snmp.h"
#include "sim/virtual/virtual_event_loop.h"

namespace talvern::sim {

// Concurrent gets in virtual time, answered by the agents of an
// InProcessSnmp: an answer arrives after the agent's round trip, a silent
// agent's get after its time-out.
class InProcessScanner : public SnmpScanner {
public:
    InProcessScanner(VirtualEventLoop& loop, InProcessSnmp& agents) : loop_(loop), agents_(agents) {}

    // Gets sent since the scanner was made, and the most ever in flight at once.
    int sends() const { return sends_; }
    int most_in_flight() const { return most_in_flight_; }

    void send_get(int tag, const std::string& address, const std::string& community, const std::string& identifier,
                  int timeout_ms) override;
    std::vector<ScanAnswer> collect() override;
    void cancel_all() override;

private:
    VirtualEventLoop& loop_;
    InProcessSnmp& agents_;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
    std::vector<ScanAnswer> arrived_;
    int in_flight_ = 0;
    int sends_ = 0;
    int most_in_flight_ = 0;
};

}  // namespace talvern::sim

#pragma once

#include <string>
#include <vector>

#include "core/platform/snmp_endpoint.h"

namespace talvern {

// The outcome of one get sent by an SnmpScanner.
struct ScanAnswer {
    int tag = 0;
    bool answered = false;  // false: the time-out passed, or the get could not be sent
    int error_status = 0;
    std::string value;  // the answer's value as text
    std::string from;   // the address the answer came from
};

// Gets to many agents at once, for the auto-scan: each get is sent at once
// and its answer or time-out is collected later, so the scan keeps many
// addresses in flight while the event loop runs.
class SnmpScanner {
public:
    virtual ~SnmpScanner() = default;
    // The agents' port and protocol for the gets sent after it.
    virtual void set_endpoint(const SnmpEndpoint&) {}
    // Sends a get of the numeric `identifier` to `address`; its outcome comes
    // back from `collect` under `tag`, at the latest `timeout_ms` later. A get
    // that cannot be sent comes back unanswered at the next `collect`.
    virtual void send_get(int tag, const std::string& address, const std::string& community,
                          const std::string& identifier, int timeout_ms) = 0;
    // The outcomes that came in since the last call. Never waits.
    virtual std::vector<ScanAnswer> collect() = 0;
    // Forgets every get still in flight.
    virtual void cancel_all() = 0;
};

}  // namespace talvern

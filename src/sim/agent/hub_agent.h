#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/device/hub_model.h"

namespace talvern::sim {

struct AgentOptions {
    std::string address = "127.0.0.1";  // dotted IPv4 address to listen on
    int port = 161;
    std::string read_community = "public";  // empty: nobody may read
    std::string set_community = "private";  // empty: nobody may write
    int reply_delay_ms = 0;                 // answer every request this much later
    bool silent = false;                    // take requests and never answer them
    // Told of every get answered and set applied: "get poePortPower.3",
    // "set poePortPowerEnable.3 = 1".
    std::function<void(const std::string&)> trace;
};

// The SNMP agent of the simulated hub: net-snmp's agent library in this
// process, answering every object of talvern.mib from `hub` (gets and sets
// act on the model the serial side uses). The caller advances the model's
// time. net-snmp keeps its state in globals, so a process runs one agent.
class HubAgent {
public:
    // Starts listening; throws std::runtime_error when the address cannot be
    // bound or the options are unusable, and when an agent already runs.
    HubAgent(HubModel& hub, const AgentOptions& options);
    ~HubAgent();
    HubAgent(const HubAgent&) = delete;
    HubAgent& operator=(const HubAgent&) = delete;

    // For a poll loop: the sockets to watch for reading, and the
    // milliseconds until a delayed answer is due (-1: none is waiting).
    std::vector<int> descriptors() const;
    int next_due_ms() const;

    // Waits up to `timeout_ms` for requests (0: only what is ready), answers
    // them and sends the delayed answers that are due.
    void process(int timeout_ms);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace talvern::sim

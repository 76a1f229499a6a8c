#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/platform/snmp_manager.h"
#include "sim/device/hub_model.h"
#include "sim/virtual/virtual_event_loop.h"

namespace talvern::sim {

// How a simulated agent answers.
struct SimAgentConfig {
    std::string read_community = "public";  // empty: nobody may read
    std::string set_community = "private";  // empty: nobody may write
    int reply_delay_ms = 0;                 // answer this much later
    bool silent = false;                    // never answer
    std::int64_t silent_until = 0;          // no answer before this time of the loop, in microseconds
    std::string reply_address;              // answer as if from this address ("": the one asked)
};

// An SNMP manager for tests in virtual time: its agents are hub models in
// this process, answering as the krv-hubsim agent does (same objects, value
// texts and error statuses, as the net-snmp manager reports them). Each
// exchange blocks the loop for its virtual round trip without running any
// event, as the real manager's send does; an unanswered one takes the whole
// time-out.
class InProcessSnmp : public SnmpManager {
public:
    static constexpr int roundTripMs = 1;

    explicit InProcessSnmp(VirtualEventLoop& loop) : loop_(loop) {}

    // Puts an agent at `address` that answers from `hub`; the model's time
    // follows the loop's.
    void add_agent(const std::string& address, HubModel& hub, const SimAgentConfig& config = {});
    void remove_agent(const std::string& address) { agents_.erase(address); }
    // The agent's settings, to change faults or communities during a test.
    SimAgentConfig& agent_config(const std::string& address) { return agents_.at(address).config; }

    // Error statuses as SNMPv2c reports them; SNMPv1's (the default) otherwise.
    void set_v2c(bool v2c) { v2c_ = v2c; }

    bool is_open() const { return open_; }
    int timeout_ms() const { return timeout_ms_; }
    // Requests sent since the manager was made.
    int sends() const { return sends_; }

    SnmpSendResult open() override;
    void close() override { open_ = false; }
    void set_timeout_ms(int ms) override { timeout_ms_ = ms; }
    void set_agent(const std::string& address) override { agent_ = address; }
    std::string agent() const override { return agent_; }
    SnmpSendResult send(SnmpRequest& request) override;
    void set_on_reply(std::function<void()> handler) override { on_reply_ = std::move(handler); }

    // How the agent at `address` meets a request with `community` and this
    // time-out: after how many milliseconds it answers, or nothing when it stays
    // silent; `from` becomes the address the answer comes from.
    std::optional<int> answer_delay_ms(const std::string& address, const std::string& community, int timeout_ms,
                                       std::string& from) const;
    // Fills `request` with the answer of the agent at `address`, as of now.
    void answer_now(const std::string& address, SnmpRequest& request);

private:
    struct Agent {
        HubModel* hub;
        SimAgentConfig config;
    };
    SnmpSendResult no_answer();
    void answer(Agent& agent, SnmpRequest& request);

    VirtualEventLoop& loop_;
    std::map<std::string, Agent> agents_;
    bool open_ = false;
    bool v2c_ = false;
    int timeout_ms_ = 1000;
    int sends_ = 0;
    std::string agent_;
    std::function<void()> on_reply_;
};

}  // namespace talvern::sim

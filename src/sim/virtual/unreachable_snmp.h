/*
 * Makes every SNMP send fail after blocking the virtual loop for the whole time-out. Open, close,
 * the agent address and the time-out are only stored.
 */
#pragma once

#include <string>

#include "core/platform/snmp_manager.h"
#include "sim/virtual/virtual_event_loop.h"

namespace talvern::sim {

// A manager whose agents never answer: every send waits out its time-out.
class UnreachableSnmp : public SnmpManager {
public:
    explicit UnreachableSnmp(VirtualEventLoop& loop) : loop_(loop) {}
    SnmpSendResult open() override {
        open_ = true;
        return {};
    }
    void close() override { open_ = false; }
    bool is_open() const { return open_; }
    void set_timeout_ms(int ms) override { timeout_ms_ = ms; }
    void set_agent(const std::string& address) override { agent_ = address; }
    std::string agent() const override { return agent_; }
    SnmpSendResult send(SnmpRequest&) override {
        ++sends;
        // sleep_ms runs only device events, so the program's own events wait until after the send.
        // With the default time-out of 0, the send fails at once.
        loop_.sleep_ms(timeout_ms_);
        return {false, "no answer from " + agent_};
    }
    // The handler is dropped, since no reply ever comes to call it.
    void set_on_reply(std::function<void()>) override {}
    int sends = 0;  // requests sent so far

private:
    VirtualEventLoop& loop_;
    bool open_ = false;
    int timeout_ms_ = 0;
    std::string agent_;
};

}  // namespace talvern::sim

/*
 * Test scaffolding for SNMP. ScriptedAgent wraps an in-process agent, records every request under
 * its object name and instance, and answers chosen gets itself, or stays silent for the time-out;
 * all other requests go on to the agent. SnmpRig registers a simulated hub with that agent, opens
 * it, and sets the console's state as an established SNMP link. With the timer off, tests call
 * tick themselves to drive the passes.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/snmp/snmp_cycle.h"
#include "sim/device/hub_model.h"
#include "sim/snmp/hub_objects.h"
#include "sim/snmp/in_process_snmp.h"
#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"

namespace talvern::testing {

// The address the hub is registered under and the console's agent address.
constexpr const char* agentAddress = "192.168.1.20";

// The in-process agent over a simulated hub, with answers of our own for
// chosen objects, and a record of every request.
class ScriptedAgent : public SnmpManager {
public:
    // A nonzero `error_status` leaves the request's value as it was; `silent` makes the get wait
    // out the time-out and fail.
    struct Answer {
        int error_status = 0;
        std::string value;
        bool silent = false;
    };
    struct Sent {
        int request_type;
        std::string object;  // name and instance, "poePortPower.3"
        std::string value;
        std::string community;
    };

    explicit ScriptedAgent(sim::VirtualEventLoop& loop) : loop_(loop), agent_(loop) {}

    sim::InProcessSnmp& agent() { return agent_; }
    // Answers every get of `object` ("name.instance") with `answer`.
    void answer(const std::string& object, const Answer& answer) { answers_[object] = answer; }
    std::vector<Sent> sent;
    // Set requests from `sent`, in the order they were sent.
    std::vector<Sent> sets() const {
        std::vector<Sent> out;
        for (const Sent& each : sent)
            if (each.request_type == snmpSet) out.push_back(each);
        return out;
    }
    int gets_of(const std::string& object) const {
        int count = 0;
        for (const Sent& each : sent) count += each.request_type == snmpGet && each.object == object ? 1 : 0;
        return count;
    }

    SnmpSendResult open() override { return agent_.open(); }
    void close() override { agent_.close(); }
    // Kept because a silent scripted answer sleeps this long; until this is called it is 0, and
    // such an answer takes no time.
    void set_timeout_ms(int ms) override {
        timeout_ms_ = ms;
        agent_.set_timeout_ms(ms);
    }
    void set_agent(const std::string& address) override { agent_.set_agent(address); }
    std::string agent() const override { return agent_.agent(); }
    // A copy is kept because scripted replies call the handler themselves; the agent gets it too
    // for the replies it makes.
    void set_on_reply(std::function<void()> handler) override {
        on_reply_ = handler;
        agent_.set_on_reply(std::move(handler));
    }
    SnmpSendResult send(SnmpRequest& request) override {
        const std::string object = name_of(request.identifier);
        // Every request is recorded, including the ones passed on to the agent.
        sent.push_back({request.request_type, object, request.value, request.community});
        const auto scripted = answers_.find(object);
        // Only gets with a scripted answer are intercepted; sets and other gets reach the
        // simulated hub.
        if (request.request_type != snmpGet || scripted == answers_.end()) return agent_.send(request);
        if (scripted->second.silent) {
            loop_.sleep_ms(timeout_ms_);
            return {false, "no answer"};
        }
        // A scripted answer takes 1 ms of virtual time, then reports like a real reply.
        loop_.sleep_ms(1);
        request.error_status = scripted->second.error_status;
        if (request.error_status == 0) request.value = scripted->second.value;
        if (on_reply_) on_reply_();
        return {};
    }

private:
    static std::string name_of(const std::string& identifier) {
        const auto at = sim::find_hub_instance(identifier);
        // Identifiers that are not hub objects are kept unchanged, so scripting them needs the raw
        // identifier.
        return at ? std::string(at->object->name) + "." + std::to_string(at->instance) : identifier;
    }

    sim::VirtualEventLoop& loop_;
    sim::InProcessSnmp agent_;
    std::map<std::string, Answer> answers_;
    std::function<void()> on_reply_;
    int timeout_ms_ = 0;
};

// A console linked by SNMP to a simulated 24-port hub, its timer off: tests
// run the passes themselves.
struct SnmpRig {
    SnmpRig() {
        // The hub is added before the open, so the agent is there once the link is up.
        snmp.agent().add_agent(agentAddress, hub);
        snmp.open();
        LinkState& state = console.state;
        state.connection_type = LinkType::snmp;
        state.link_mode = LinkType::snmp;
        state.snmp_polling_off = false;
        state.agent_address = agentAddress;
        state.read_community = "public";
        state.set_community = "private";
        state.settings_reload_pending = true;
        rig.mibs.load_mib(console.program_file("talvern.mib"));
    }

    // One tick of SnmpTimer.
    void tick() { on_snmp_timer_tick(console); }
    // Ticks until a port pass has run.
    void through_port_pass() {
        while (console.state.snmp.pass() != 2) tick();
    }

    sim::VirtualPlatform rig;
    sim::HubModel hub;
    ScriptedAgent snmp{rig.loop};
    // Built with the scripted agent as its manager, after `rig` and `snmp` exist, so every request
    // the console makes is recorded.
    WiredConsole console{Platform{rig.loop, rig.serial, snmp, rig.scanner, rig.mibs, rig.host, rig.profile, rig.windows,
                                  rig.folder.string(), "", "", rig.log}};
    LinkState& state = console.state;
    MainForm& form = console.main;
};

}  // namespace talvern::testing

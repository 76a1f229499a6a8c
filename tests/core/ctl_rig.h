#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/ctl/ctl_host.h"
#include "core/ctl/ctl_request.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/run_ctl.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"

namespace talvern::testing {

enum class CtlLink { serial, snmp };

inline constexpr const char* ctlAgentAddress = "192.168.1.20";

// talvern-ctl's core on a console in virtual time, beside one simulated hub
// that sits on COM1 and answers as an SNMP agent too; a class 3 device of
// 6.5 W on port 3. `extra_settings` is added to the settings file.
class CtlRig {
public:
    using Micros = sim::VirtualEventLoop::Micros;
    static constexpr Micros second = 1'000'000;

    explicit CtlRig(CtlLink link = CtlLink::serial, const std::string& extra_settings = "",
                    const sim::ResponderOptions& options = {}, const sim::SimAgentConfig& agent = {})
        : link_(link), hub(rig.loop, rig.serial, 1, {}, options) {
        rig.agents.add_agent(ctlAgentAddress, hub.model(), agent);
        std::ofstream(rig.folder / "IPset.INI") << "[Community]\r\nRead=public\r\nSet=private\r\n" << extra_settings;
        hub.model().attach_device(2, {.pd_class = 3, .draw_mw = 6500});
        rig.loop.run_for(3 * second);  // the powered device settles
        hub.responder().set_trace([this](const sim::TraceEntry& entry) {
            if (entry.kind == sim::TraceEntry::Kind::received) hub_saw.push_back(entry.what);
        });
    }

    // Runs talvern-ctl with --link to the hub and these words; the parse must pass.
    int run(std::vector<std::string> words) {
        words.insert(words.begin(), {"--link", link_ == CtlLink::serial ? "COM1" : ctlAgentAddress});
        return run_words(words);
    }
    int run_words(const std::vector<std::string>& words) {
        const ParsedCtl parsed = parse_ctl_arguments(words);
        EXPECT_EQ(parsed.error, "");
        // Called on every turn of the loop: a probe as well as the interrupt.
        CtlIo io{out, err, [this] { return each_turn && each_turn(); }};
        io.snapshots = snapshots;
        started = rig.loop.now();
        return run_ctl(console, host, parsed.request, io);
    }
    Micros took() const { return rig.loop.now() - started; }
    std::string file(const std::string& name) const { return (rig.folder / name).string(); }
    bool serial() const { return link_ == CtlLink::serial; }

    CtlLink link_;
    sim::VirtualPlatform rig;
    CtlHost host{rig.loop};
    sim::VirtualHub hub;
    sim::HubModel& model = hub.model();
    WiredConsole console{Platform{rig.loop, rig.serial, rig.agents, rig.scanner, rig.mibs, host, rig.profile,
                                  rig.windows, rig.folder.string()}};
    std::ostringstream out;
    std::ostringstream err;
    std::function<bool()> each_turn;
    SnapshotSink* snapshots = nullptr;  // where export hands its readings
    std::vector<std::string> hub_saw;   // what the hub took on its serial line
    Micros started = 0;
};

class CtlBothLinks : public ::testing::TestWithParam<CtlLink> {};

}  // namespace talvern::testing

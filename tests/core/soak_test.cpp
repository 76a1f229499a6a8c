#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "core/app/startup.h"
#include "core/telemetry/decoders.h"
#include "core/telemetry/number_text.h"
#include "sim/hub/virtual_hub.h"
#include "sim/snmp/in_process_snmp.h"
#include "soak_rig.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using namespace testing;

enum class Link { serial, snmp };
constexpr const char* agentAddress = "192.168.1.20";

// A day of polling a hub that fails its link in every way the simulator
// can, while the operator edits descriptions, switches ports, renames the
// hub and saves to flash. On the serial link the hub drops, corrupts, pads
// and splits its replies and falls silent now and then; on SNMP the agent
// falls silent for a few seconds now and then, long enough to lose the link
// now and then. On both the hub restarts by itself every three hours.
class Soak : public ::testing::TestWithParam<Link> {
protected:
    static sim::ResponderOptions noisy_line() {
        sim::ResponderOptions options;
        // Each fault hits about one reply in 10,000: some 9 an hour each at
        // 24.5 replies a second. A lost or corrupted reply stalls the sweep
        // until the disconnect dialog (no retry), so more would leave little
        // polling in the day.
        options.faults = {.drop = 0.0001,
                          .corrupt = 0.0001,
                          .garbage = 0.0001,
                          .split = 0.0001,
                          .silent_after = 40'000u,  // about every 27 minutes
                          .silent_for = 8 * soakSecond,
                          .seed = 2026};
        return options;
    }

    Soak() {
        host.console = &console;
        if (serial) {
            host.choose_link = [this] {
                console.select_link.PortCombo1.choose(0);
                console.select_link.OKButton.click();
            };
        } else {
            rig.agents.add_agent(agentAddress, model);
            rig.mibs.load_mib(console.program_file("talvern.mib"));
            // The communities the operator keeps in the settings file.
            std::ofstream(console.program_file("IPset.INI"), std::ios::binary)
                << "[Community]\r\nRead=public\r\nSet=private\r\n";
            host.choose_link = [this] {
                console.select_link.SelectCombo1.choose(1);
                console.select_link.LinkList1.add_item(std::string(agentAddress) + " :TALVERN Krv824U Device.");
                console.select_link.OKButton.click();
            };
        }
        // Settings away from the factory's, which a console that misread them
        // would write back changed along with the operator's commands.
        model.set_port_priority(2, sim::Priority::high);
        model.set_port_priority(17, sim::Priority::critical);
        model.set_port_power_limit_mw(17, 40000);
        model.set_port_legacy_detection(4, true);
        model.set_port_enabled(9, false);
        model.save_to_flash();
        initial_system = model.system();
        for (int p = 0; p < portCount; ++p) initial_ports.push_back(model.port_settings(p));
        for (int p : {0, 3, 7, 12, 19})
            model.attach_device(p, {.pd_class = p % 4, .draw_mw = static_cast<std::uint16_t>(3000 + 500 * p)});
        for (int p = 0; p < portCount; ++p) {
            allowed_descriptions[p].insert(model.port_description(p));
            allowed_enables[p].insert(model.port_enabled(p));
        }
        allowed_names.insert(model.system_name());
        rig.loop.run_for(3 * soakSecond);  // the powered devices settle
        load_main_window(console);
    }

    // The agent answers nothing for `duration`.
    void silence_agent(Micros duration) {
        rig.agents.agent_config(agentAddress).silent_until = rig.loop.now() + duration;
    }
    // The hub restarts by itself; its agent is away while it does.
    void restart_hub() {
        if (serial) return hub->responder().restart();
        model.reset();
        silence_agent(3 * soakSecond);
    }
    // Steady faults of the SNMP link, minute by minute: a 3 s silence every
    // 10 minutes (two or three time-outs, which the console rides out) and
    // a 15 s one every 2 hours (enough failures in a row to lose the link).
    void snmp_faults(int minute) {
        if (serial) return;
        if (minute % 120 == 55) return silence_agent(15 * soakSecond);
        if (minute % 10 == 5) silence_agent(3 * soakSecond);
    }

    // The operator's command number `n`, one of four in turn.
    void operate(int n) {
        const int port = (n * 7) % portCount;
        const std::string text = "Soak " + std::to_string(n);
        switch (n % 4) {
            case 0:
                host.key_in = text;
                allowed_descriptions[port].insert(sim::fit_text(text));
                form.Command1[static_cast<std::size_t>(port)].click();
                took_effect = [this, port, text] { return model.port_description(port) == sim::fit_text(text); };
                break;
            case 1: {
                form.PORT_SYS_MGMNT_2[static_cast<std::size_t>(port)].click();
                const bool enabled = form.PORT_SYS_MGMNT_2[static_cast<std::size_t>(port)].checked();
                allowed_enables[port].insert(enabled);
                form.TX_PRT_CTRL.click();
                took_effect = [this, port, enabled] { return model.port_enabled(port) == enabled; };
                break;
            }
            case 2:
                host.key_in = text;
                allowed_names.insert(sim::fit_text(text));
                form.Command2.click();
                took_effect = [this, text] { return model.system_name() == sim::fit_text(text); };
                break;
            default: form.Flash_Button.click(); break;
        }
        ++commands;
    }

    // Every stored setting is the hub's own or one the operator gave.
    void expect_settings_only_from_the_operator(const std::string& when) {
        SCOPED_TRACE(when);
        sim::SystemSettings system = model.system();
        EXPECT_TRUE(allowed_names.count(system.name)) << system.name;
        system.name = initial_system.name;
        EXPECT_EQ(system, initial_system);
        for (int p = 0; p < portCount; ++p) {
            sim::PortSettings port = model.port_settings(p);
            EXPECT_TRUE(allowed_descriptions[p].count(port.description)) << p << ": " << port.description;
            EXPECT_TRUE(allowed_enables[p].count(port.enabled)) << p;
            port.description = initial_ports[static_cast<std::size_t>(p)].description;
            port.enabled = initial_ports[static_cast<std::size_t>(p)].enabled;
            EXPECT_EQ(port, initial_ports[static_cast<std::size_t>(p)]) << p;
        }
    }

    const bool serial = GetParam() == Link::serial;
    sim::VirtualPlatform rig;
    SoakOperator host{rig.loop};
    testing::WiredConsole console{Platform{rig.loop, rig.serial,
                                           serial ? static_cast<SnmpManager&>(rig.snmp) : rig.agents, rig.scanner,
                                           rig.mibs, host, rig.profile, rig.windows, rig.folder.string()}};
    std::unique_ptr<sim::VirtualHub> hub =
        serial ? std::make_unique<sim::VirtualHub>(rig.loop, rig.serial, 1, sim::HubIdentity{}, noisy_line()) : nullptr;
    sim::HubModel snmp_hub;
    sim::HubModel& model = serial ? hub->model() : snmp_hub;
    MainForm& form = console.main;
    sim::SystemSettings initial_system;
    std::vector<sim::PortSettings> initial_ports;
    std::set<std::string> allowed_names;
    std::array<std::set<std::string>, portCount> allowed_descriptions;
    std::array<std::set<bool>, portCount> allowed_enables;
    int commands = 0;
    std::function<bool()> took_effect;  // whether the last setting command reached the hub
    int settings_applied = 0;
};

TEST_P(Soak, ADayOfFaultsAndCommandsLeavesTheConsoleLinkedTruthfulAndBounded) {
    const int hours = soak_hours();
    int restarts = 0;
    Footprint halfway;
    for (int minute = 1; minute <= hours * 60; ++minute) {
        snmp_faults(minute);
        rig.loop.run_for(soakMinute);
        // The virtual port keeps every byte written for tests that read
        // them; the soak reads none, and must not count them as the console's.
        rig.serial.take_written();
        if (took_effect) settings_applied += took_effect() ? 1 : 0;
        took_effect = nullptr;
        if (minute % 25 == 0) operate(minute / 25);
        if (minute % 180 == 90) {
            restart_hub();
            ++restarts;
        }
        if (minute % 60 == 0) expect_settings_only_from_the_operator("hour " + std::to_string(minute / 60));
        if (minute == hours * 30) halfway = Footprint::of(console);
        if (::testing::Test::HasFailure()) return;
    }
    rig.loop.run_for(soakMinute);  // the last command's sweeps
    const Footprint end = Footprint::of(console);

    EXPECT_GE(commands, hours * 2);
    // A command that meets a silence or a restart can be lost; most are not.
    EXPECT_GE(settings_applied, commands * 3 / 4 * 3 / 4);
    EXPECT_GE(restarts, hours / 3);
    // Every silence long enough was noticed.
    EXPECT_GE(host.modal_counts["DisConnectDialog"], serial ? hours : hours / 2);
    EXPECT_TRUE(host.stuck.empty()) << *host.stuck.begin();
    EXPECT_TRUE(host.messages.empty()) << *host.messages.begin();

    // Linked: the last sweep is recent and the window shows the hub as it is.
    EXPECT_EQ(console.state.link_mode, serial ? LinkType::serial : LinkType::snmp);
    EXPECT_LT(rig.loop.monotonic_seconds() - console.state.last_good_reply, 5.0);
    // By SNMP the system objects, the total power among them, are read once
    // a link and after each unit action; the ports' own values are current.
    if (serial) {
        EXPECT_EQ(form.BOX_PWR.caption(), shortest_text(static_cast<float>(model.total_power_dw()) / 10.0F));
    }
    EXPECT_EQ(sim::fit_text(form.System_Name.text()), model.system_name());
    for (int p = 0; p < portCount; ++p) {
        SCOPED_TRACE(p);
        const auto i = static_cast<std::size_t>(p);
        EXPECT_EQ(form.PORT_POWER[i].caption(), std::to_string(model.port_power_mw(p)));
        EXPECT_EQ(form.PORT_CURRENT[i].caption(), std::to_string(model.port_current_ma(p)));
        // A port without a device walks its discovery steps faster than the polls.
        if (model.device(p) || !model.port_enabled(p)) {
            EXPECT_EQ(form.PORT_STATUS[i].caption(), port_mode_caption(static_cast<std::uint8_t>(model.port_mode(p))));
        }
        EXPECT_EQ(sim::fit_text(form.Port_Description[i].text()), model.port_description(p));
        EXPECT_EQ(form.PORT_SYS_MGMNT_2[i].checked(), model.port_enabled(p));
    }
    expect_settings_only_from_the_operator("the end");

    // Bounded: the log is at its cap from well before halfway, and the heap
    // grows by no more than the power history's storage, which fills to its
    // own cap by design.
    EXPECT_EQ(halfway.log_lines, logLineCap);
    EXPECT_EQ(end.log_lines, logLineCap);
    EXPECT_LE(end.history_samples, console.history.capacity());
    if (end.heap_in_use != 0) {
        const auto other_growth = static_cast<double>(end.heap_in_use) - static_cast<double>(halfway.heap_in_use) -
                                  static_cast<double>(end.history_bytes - halfway.history_bytes);
        EXPECT_LT(other_growth, 256.0 * 1024) << "heap " << halfway.heap_in_use << " -> " << end.heap_in_use
                                              << ", history " << halfway.history_bytes << " -> " << end.history_bytes;
    }
    std::cout << "soak: " << (serial ? "serial, " : "SNMP, ") << hours << " h, " << commands << " commands ("
              << settings_applied << " settings reached the hub a minute later), " << restarts << " restarts, "
              << host.modal_counts["DisConnectDialog"] << " disconnect dialogs; log " << halfway.log_lines << " / "
              << end.log_lines << " lines, history " << halfway.history_samples << " / " << end.history_samples
              << " samples, heap " << halfway.heap_in_use << " / " << end.heap_in_use << " bytes at half / end\n";
}

INSTANTIATE_TEST_SUITE_P(Links, Soak, ::testing::Values(Link::serial, Link::snmp),
                         [](const auto& info) { return info.param == Link::serial ? "Serial" : "Snmp"; });

}  // namespace
}  // namespace talvern

#include <gtest/gtest.h>

#include "core/link/set_link.h"
#include "sim/hub/virtual_hub.h"
#include "snmp_rig.h"

namespace talvern {
namespace {

using Micros = sim::VirtualEventLoop::Micros;
constexpr Micros millisecond = 1'000;
constexpr Micros second = 1'000'000;

// "Set Link" chosen while an SNMP pass waits for an answer runs inside that
// pass, since the pass keeps the window alive between its reads. The pass
// must not carry on over the link that Set Link has just opened.
class SetLinkMidPassTest : public ::testing::Test {
protected:
    SetLinkMidPassTest() {
        SelectLinkForm& dialog = s.console.select_link;
        dialog.SelectCombo1.add_item("USB/soft RS-232");
        dialog.SelectCombo1.add_item("SNMP/LAN & WAN");
        for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
        s.state.link_type_in_use = LinkType::snmp;
        hub.responder().set_trace([this](const sim::TraceEntry& entry) {
            if (entry.kind == sim::TraceEntry::Kind::received) heard.push_back(entry.what);
        });
    }
    int heard_of(const std::string& what) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), what));
    }

    testing::SnmpRig s;
    sim::VirtualHub hub{s.rig.loop, s.rig.serial, 1};
    std::vector<std::string> heard;
};

TEST_F(SetLinkMidPassTest, ToSerialThePassEndsAndTheSweepsRun) {
    hub.model().attach_device(portCount - 1, {.pd_class = 3, .draw_mw = 6500});
    s.rig.loop.run_for(2 * second);  // the device is powered
    s.through_port_pass();
    std::size_t requests_when_closed = 0;
    s.rig.host.on_modal("SelectLink", [&] {
        requests_when_closed = s.snmp.sent.size();
        s.console.select_link.SelectCombo1.choose(0);
        s.console.select_link.OKButton.click();
    });
    s.rig.loop.post(20 * millisecond, [&] { s.form.SetPort.click(); });
    s.tick();
    ASSERT_EQ(s.rig.host.modal_forms().size(), 1U);
    EXPECT_EQ(s.snmp.sent.size(), requests_when_closed);
    EXPECT_EQ(s.state.link_mode, LinkType::serial);
    // The last port shows the serial sweep's readings, not the empty ones of
    // the rest of the SNMP pass.
    EXPECT_EQ(s.form.Shape1[portCount - 1].colour(), colourGreen);
    EXPECT_EQ(s.form.PORT_POWER[portCount - 1].caption(), "6500");

    s.rig.loop.run_for(5 * second);
    EXPECT_EQ(s.snmp.sent.size(), requests_when_closed);
    EXPECT_GE(heard_of("Port Read"), 2 * portCount);
    EXPECT_GE(heard_of("Port Debug Read"), 2 * portCount);
}

}  // namespace
}  // namespace talvern

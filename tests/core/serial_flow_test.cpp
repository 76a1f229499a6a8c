/*
 * Links a console to a simulated hub with devices on ports 0, 5 and 17 and checks the frames the
 * console sends and what the main window then shows. The fixture builds the hub model, answers the
 * SelectLink dialog with the first port and lets the devices settle before start() loads the
 * window. A standalone call to frames() drops what was sent so far, so the next check sees only
 * frames that follow it. The tests cover start-up, the 2 s poll, the one-time settings load,
 * single-shot reads, write sweeps and a hub whose every reply is corrupted.
 */
#include <gtest/gtest.h>

#include "core/serial/frames.h"
#include "core/serial/scheduler.h"
#include "core/serial/serial_link_writer.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::second;
using Micros = sim::VirtualEventLoop::Micros;

// The requests of a read sweep: System Read, Port Read 0..23, Port Debug Read 0..23.
std::vector<Bytes> read_sweep() {
    // Each request ends in the sum of its bytes, so System Read is 04 00 04.
    std::vector<Bytes> frames{{0x04, 0x00, 0x04}};
    // Port Read carries the port and checksum 5 + p: port 23 gives 05 17 00 1C.
    for (std::uint8_t p = 0; p < 24; ++p) frames.push_back({0x05, p, 0x00, static_cast<std::uint8_t>(5 + p)});
    // Port Debug Read uses code 08 and checksum 8 + p: port 23 gives 08 17 00 1F.
    for (std::uint8_t p = 0; p < 24; ++p) frames.push_back({0x08, p, 0x00, static_cast<std::uint8_t>(8 + p)});
    return frames;
}

std::vector<Bytes> concat(std::vector<Bytes> a, const std::vector<Bytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The trace keeps the arrival time of each System Read (first byte 0x04) so that the poll spacing
// can be measured.
class SerialFlowTest : public ::testing::Test, protected testing::LinkedConsole {
protected:
    explicit SerialFlowTest(const sim::ResponderOptions& options = {}) : LinkedConsole(options) {
        sim::HubModel& model = hub.model();
        model.attach_device(0, {.pd_class = 3, .draw_mw = 6500});
        model.attach_device(5, {.pd_class = 1, .draw_mw = 3100, .voltage_dv = 476});
        model.attach_device(17, {.pd_class = 2, .draw_mw = 5200});
        model.set_port_enabled(9, false);
        model.set_port_priority(17, sim::Priority::critical);
        model.set_port_power_limit_mw(17, 40000);
        model.set_port_description(17, "Camera 17");
        model.set_port_legacy_detection(4, true);
        model.set_system_name("Rack-A");
        hub.responder().set_trace([this](const sim::TraceEntry& entry) {
            if (entry.kind == sim::TraceEntry::Kind::received && !entry.bytes.empty() && entry.bytes[0] == 0x04)
                system_reads.push_back(entry.time);
        });
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        // Let the powered devices settle before the console looks.
        rig.loop.run_for(3 * second);
    }

    // One second is enough for the identify probe and a whole 49-frame sweep.
    void start() {
        load_main_window(console);
        rig.loop.run_for(second);
    }

    std::vector<Micros> system_reads;
};

// system_reads holds four entries: the start-up read and one per poll. Each gap must lie between 2
// s and 2 s + 10 ms.
TEST_F(SerialFlowTest, StartupIdentifiesThenSweepsAndPollsEveryTwoSeconds) {
    start();
    EXPECT_EQ(frames(), concat({{0x00, 0x00, 0x00}}, read_sweep()));
    EXPECT_FALSE(state.serial_link.busy());
    EXPECT_TRUE(form.LinkTimer.enabled());
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_EQ(form.Timer1.interval(), 2000);

    rig.loop.run_for(6 * second);
    EXPECT_EQ(frames(), concat(concat(read_sweep(), read_sweep()), read_sweep()));
    ASSERT_EQ(system_reads.size(), 4U);
    for (std::size_t i = 1; i < system_reads.size(); ++i) {
        EXPECT_GE(system_reads[i] - system_reads[i - 1], 2 * second);
        EXPECT_LT(system_reads[i] - system_reads[i - 1], 2 * second + 10'000);
    }
    EXPECT_TRUE(rig.host.messages().empty());
}

// Text fields come back padded to ten characters: "Rack-A" becomes "Rack-A    " and "Camera 17"
// becomes "Camera 17 ". The discovery resistance is shown as resistance_2ohm × 2, and 476 dV shows
// as "47.6".
TEST_F(SerialFlowTest, WindowShowsWhatTheHubHas) {
    start();
    const sim::HubModel& model = hub.model();
    EXPECT_EQ(form.SOFTWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.HARDWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.SYSTEM_STATUS.caption(), std::to_string(model.status_code()));
    EXPECT_EQ(form.BOX_PWR.caption(), "14.8");
    EXPECT_EQ(form.System_Name.text(), "Rack-A    ");
    EXPECT_EQ(form.POWER_LIMIT_WITH_BOTH_SUPPLIES.text(), std::to_string(model.system().limit_both_supplies));
    EXPECT_EQ(form.PORT_KNOCKOFF_ENABLE.checked(), model.system().port_knockoff_enable);
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "24");
    for (int port : {0, 5, 17}) {
        const auto p = static_cast<std::size_t>(port);
        SCOPED_TRACE(port);
        EXPECT_EQ(form.PORT_POWER[p].caption(), std::to_string(model.port_power_mw(port)));
        EXPECT_EQ(form.PORT_CURRENT[p].caption(), std::to_string(model.port_current_ma(port)));
        EXPECT_EQ(form.PORT_STATUS[p].caption(), "Sample(I)");
        EXPECT_EQ(form.Shape1[p].colour(), colourGreen);
        EXPECT_EQ(form.PORT_CLASS_2[p].caption().substr(0, 1), std::to_string(model.port_class(port)));
        EXPECT_EQ(form.PORT_DISC_R[p].caption(), std::to_string(model.reading(port).resistance_2ohm * 2));
    }
    EXPECT_EQ(form.PORT_VOLTAGE[0].caption(), "48");
    EXPECT_EQ(form.PORT_VOLTAGE[5].caption(), "47.6");
    // Port 9 is disabled, so it shows "Off" and a red lamp; port 3 has no device, so its lamp is
    // yellow.
    EXPECT_EQ(form.PORT_STATUS[9].caption(), "Off");
    EXPECT_EQ(form.Shape1[9].colour(), colourRed);
    EXPECT_EQ(form.Shape1[3].colour(), colourYellow);
    for (std::size_t p = 0; p < portCount; ++p) {
        EXPECT_EQ(form.PORT_SYS_MGMNT_2[p].checked(), p != 9) << p;
        // port_enable_state holds 2 for an enabled port and 1 for a disabled one.
        EXPECT_EQ(state.port_enable_state[p], p != 9 ? 2 : 1) << p;
    }
    EXPECT_TRUE(form.DETECT_LEGACY_1[4].checked());
    EXPECT_EQ(form.PORT_SYS_MGMNT_3[17].text(), "Critical");
    EXPECT_EQ(form.PORT_SYS_MGMNT_3[16].text(), "Low");
    EXPECT_EQ(form.PORT_PWR_LMT[17].text(), "40000");
    EXPECT_EQ(form.Port_Description[17].text(), "Camera 17 ");
}

// After linking, every port's port_settings_loaded flag is 255 and no reload is pending. Hub
// changes made later do not reach the settings fields on the next sweep: port 3's description
// stays blank and port 5's box stays checked. The status still follows the hub.
TEST_F(SerialFlowTest, SettingsLoadOnceAfterLinkingAndNotOnLaterSweeps) {
    start();
    frames();
    EXPECT_FALSE(state.settings_reload_pending);
    for (std::size_t p = 0; p < portCount; ++p) EXPECT_EQ(state.port_settings_loaded[p], 255) << p;

    hub.model().set_port_description(3, "Changed");
    hub.model().set_port_enabled(5, false);
    hub.model().set_system_name("Elsewhere");
    rig.loop.run_for(2 * second);
    EXPECT_EQ(frames(), read_sweep());
    EXPECT_EQ(form.Port_Description[3].text(), "          ");
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[5].checked());
    EXPECT_EQ(form.System_Name.text(), "Rack-A    ");
    EXPECT_EQ(form.PORT_STATUS[5].caption(), "Off");  // telemetry follows every sweep
    EXPECT_EQ(state.port_enable_state[5], 1);
}

// A single-shot System Read updates the status from its reply but starts no Port Read sweep, and
// it clears both the single-shot flag and the busy flag.
TEST_F(SerialFlowTest, SingleShotReplyStartsNoSweep) {
    start();
    frames();
    hub.model().set_status_code(7);
    SerialLinkWriter(state.serial_link).start_single_shot();
    build_system_read(console);
    rig.loop.run_for(second);
    EXPECT_EQ(frames(), (std::vector<Bytes>{{0x04, 0x00, 0x04}}));
    EXPECT_EQ(form.SYSTEM_STATUS.caption(), "7");
    EXPECT_FALSE(state.serial_link.single_shot());
    EXPECT_FALSE(state.serial_link.busy());
}

// Writing starts at port 0 and sends 24 Port Write frames of 19 bytes each, then one read sweep:
// 24 + 49 = 73 frames. Port 17's limit and priority are unchanged on the hub because the form
// still holds the values the first sweep loaded.
TEST_F(SerialFlowTest, PortWriteSweepEndsInASystemRead) {
    start();
    frames();
    form.Port_Description[5].set_text("Lab");
    form.PORT_SYS_MGMNT_2[9].set_value(vbChecked);
    SerialLinkWriter(state.serial_link).set_port_write_index(0);
    SerialLinkWriter(state.serial_link).ask(Request::port_write);
    send_pending_requests(console);
    rig.loop.run_for(second + second / 2);

    const std::vector<Bytes> sent = frames();
    ASSERT_EQ(sent.size(), 24U + 49U);
    for (std::uint8_t p = 0; p < 24; ++p) {
        ASSERT_EQ(sent[p].size(), 19U);
        EXPECT_EQ(sent[p][0], 0x03);
        EXPECT_EQ(sent[p][1], p);
    }
    EXPECT_EQ(std::vector<Bytes>(sent.begin() + 24, sent.end()), read_sweep());
    EXPECT_EQ(hub.model().port_description(5), "Lab       ");
    EXPECT_TRUE(hub.model().port_enabled(9));
    EXPECT_EQ(hub.model().port_power_limit_mw(17), 40000);
    EXPECT_EQ(hub.model().port_priority(17), sim::Priority::critical);
}

class CorruptingHubTest : public SerialFlowTest {
protected:
    // A corrupt rate of 1.0 spoils every reply the hub sends.
    static sim::ResponderOptions corrupting() {
        sim::ResponderOptions options;
        options.faults.corrupt = 1.0;
        return options;
    }
    CorruptingHubTest() : SerialFlowTest(corrupting()) {}
};

// Only the identify probe and one System Read go out. The bad reply counts as checksum error 1,
// leaves the link free and sets the status to "No Connection". The next poll, 1.5 s later, sends
// one more System Read and raises the count to 2.
TEST_F(CorruptingHubTest, BadChecksumIsLoggedAndNothingIsSent) {
    load_main_window(console);
    rig.loop.run_for(second);
    EXPECT_EQ(frames(), (std::vector<Bytes>{{0x00, 0x00, 0x00}, {0x04, 0x00, 0x04}}));
    EXPECT_TRUE(log_has(" Checksum Error (1)"));
    EXPECT_FALSE(state.serial_link.busy());
    EXPECT_EQ(state.serial_link.checksum_errors(), 1);
    EXPECT_EQ(form.SYSTEM_STATUS.caption(), "No Connection");

    rig.loop.run_for(second + second / 2);  // the next poll tries again
    EXPECT_EQ(frames(), (std::vector<Bytes>{{0x04, 0x00, 0x04}}));
    EXPECT_TRUE(log_has(" Checksum Error (2)"));
}

}  // namespace
}  // namespace talvern

/*
 * Pins down the serial link's scheduling rules against a hub on COM1 that is linked and then made
 * quiet or detached. The rules covered are: what stray replies at a sweep's end do, that ports
 * past 23 are never addressed, how busy blocks polls, which comm events run the scheduler, the
 * fixed order in which queued requests go out, how control bytes are built from the check boxes,
 * how writes restart the auto-refresh timer, the reset pause and supervision restarts. arrive()
 * readies the console for a reply of the given length and then puts the bytes on the line, and the
 * hand-built replies below feed it. The last tests cover the hub lists, the probe's read length
 * and the selection made at start-up.
 */
#include <gtest/gtest.h>

#include "core/link/hub_entries.h"
#include "core/serial/frames.h"
#include "core/serial/scheduler.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::Micros;
using testing::second;

// Good replies, checksums worked out by hand.
const Bytes portWriteAck{0x03, 0x00, 0x00, 0x03};
// Reset ack: 01 00 00 01, the checksum again being the sum of the bytes before it.
const Bytes resetAck{0x01, 0x00, 0x00, 0x01};
// 27 bytes: the length the console awaits for a Port Read reply.
const Bytes portReadReply{0x05, 0x00, 0x00, 0xC1, 0x3C, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x08, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x02, 0x72};
// 16 bytes: the length of a Port Debug Read reply.
const Bytes portDebugReply{0x08, 0x00, 0x00, 0x30, 0x39, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x69, 0x00, 0x00, 0xDA};
// 0xFF stands where a Port Write ack holds its port number, which makes this 15-byte frame status
// telemetry.
const Bytes telemetry{0x03, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02};

class SerialLinkRulesTest : public ::testing::Test {
protected:
    // Linked, the first sweep done, no polls; with `detach` the hub answers nothing more.
    void quiet_link(bool detach) {
        // Linking runs the identify probe and the first sweep before the box is unchecked.
        linked.link();
        form.Interval_Update.set_value(vbUnchecked);
        // Detaching COM1 leaves the frames the console sends unanswered, so the tests can count
        // exactly what goes out.
        if (detach) linked.rig.serial.attach(1, nullptr);
    }
    // The hub stays silent on purpose: no disconnect dialog.
    void pause_supervision() {
        // Both steps are needed: stopping LinkTimer alone would not stop a chunk from arming it
        // again unless link_watch_paused is set.
        form.LinkTimer.set_enabled(false);
        state.link_watch_paused = true;
    }
    // The hub's side puts `reply` on the line for a console waiting for that many bytes.
    void arrive(const Bytes& reply) {
        // The console must be waiting for exactly this many bytes, or the chunk would not be taken
        // as the awaited reply.
        await_reply(linked.console, static_cast<int>(reply.size()));
        linked.rig.serial.send_to_console(reply);
    }
    // True if any of the six request flags is still set.
    bool any_pending() const {
        return state.serial_link.pending(Request::system_write) || state.serial_link.pending(Request::flash_write) ||
               state.serial_link.pending(Request::port_write) || state.serial_link.pending(Request::system_read) ||
               state.serial_link.pending(Request::port_read) || state.serial_link.pending(Request::port_debug_read);
    }
    // Reduces each frame to its first byte, the request code.
    static std::vector<std::uint8_t> codes(const std::vector<Bytes>& frames) {
        std::vector<std::uint8_t> out;
        for (const Bytes& f : frames) out.push_back(f[0]);
        return out;
    }

    LinkedConsole linked;
    Console& console = linked.console;
    LinkState& state = linked.state;
    MainForm& form = linked.form;
};

TEST_F(SerialLinkRulesTest, StrayReplyAtTheEndOfASweepSendsNothing) {
    struct Case {
        const char* what;
        Bytes reply;
    };
    quiet_link(false);
    // A write sweep first, so that every counter stands at its sweep's end.
    SerialLinkWriter(state.serial_link).set_port_write_index(0);
    // With the hub answering, the write sweep's 24 acks lead into a read sweep, so both indices
    // end one past port 23.
    build_port_write(console);
    linked.rig.loop.run_for(2 * second);
    ASSERT_EQ(LinkedConsole::of_code(linked.frames(), 0x03).size(), 24U);
    ASSERT_EQ(state.serial_link.port_write_index(), 24);
    ASSERT_EQ(state.serial_link.port_read_index(), 24);

    for (const Case& test : {Case{"Port Write ack", portWriteAck}, Case{"Port Read reply", portReadReply},
                             Case{"Port Debug Read reply", portDebugReply}}) {
        SCOPED_TRACE(test.what);
        // A reply arriving with no sweep left to run must neither send a frame nor move an index
        // past 24, since that would go on towards a wrap to port 0.
        arrive(test.reply);
        linked.rig.loop.run_for(second);
        EXPECT_TRUE(linked.frames().empty());
        EXPECT_FALSE(any_pending());
        EXPECT_FALSE(state.serial_link.busy());
        // The sweeps stay ended: their counters do not run on towards a wrap to port 0.
        EXPECT_EQ(state.serial_link.port_write_index(), 24);
        EXPECT_EQ(state.serial_link.port_read_index(), 24);
    }
}

TEST_F(SerialLinkRulesTest, NoRequestForAPortPastTheLastGoesOut) {
    quiet_link(true);
    // 24 and 25 are just past the last port and 56 is far past it. Three scheduler runs give every
    // asked request its turn, and each must be dropped with its flag cleared.
    for (std::uint8_t index : {24, 25, 56}) {
        SCOPED_TRACE(int{index});
        SerialLinkWriter(state.serial_link).set_port_write_index(index);
        SerialLinkWriter(state.serial_link).set_port_read_index(index);
        for (const Request request : {Request::port_write, Request::port_read, Request::port_debug_read})
            SerialLinkWriter(state.serial_link).ask(request);
        for (int run = 0; run < 3; ++run) send_pending_requests(console);
        EXPECT_TRUE(linked.frames().empty());
        EXPECT_FALSE(any_pending());
    }
    // The last port is written with its own index.
    SerialLinkWriter(state.serial_link).set_port_write_index(23);
    form.Port_Description[23].set_text("Last");
    build_port_write(console);
    const auto frames = linked.frames();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0][1], 23);
    // The description starts at byte 7 of the Port Write frame.
    EXPECT_EQ(Bytes(frames[0].begin() + 7, frames[0].begin() + 11), (Bytes{'L', 'a', 's', 't'}));
}

TEST_F(SerialLinkRulesTest, PollTickWhileBusySendsNothingAndSetsNoFlag) {
    quiet_link(true);
    // hold() marks the link busy. A poll tick must then neither send nor queue a System Read, or
    // the read would go out later once the link was free.
    SerialLinkWriter(state.serial_link).hold();
    on_timer1_tick(console);
    EXPECT_TRUE(linked.frames().empty());
    EXPECT_FALSE(any_pending());

    SerialLinkWriter(state.serial_link).release();
    on_timer1_tick(console);
    EXPECT_EQ(linked.frames(), (std::vector<Bytes>{{0x04, 0x00, 0x04}}));
}

TEST_F(SerialLinkRulesTest, LegacyLabelFollowsPortNinesBoxOnThePoll) {
    SerialLinkWriter(state.serial_link).hold();
    // Only the box at index 8 shows the label. The label is set to the opposite state before each
    // tick, so each tick must set it itself.
    for (const auto& [port, shown] : std::vector<std::pair<std::size_t, bool>>{{0, false}, {8, true}, {9, false}}) {
        SCOPED_TRACE(port);
        for (std::size_t p = 0; p < portCount; ++p)
            form.DETECT_LEGACY_1[p].set_value(p == port ? vbChecked : vbUnchecked);
        form.Legacy_Label.set_visible(!shown);
        on_timer1_tick(console);
        EXPECT_EQ(form.Legacy_Label.visible(), shown);
    }
}

TEST_F(SerialLinkRulesTest, ReceiveOverrunRunsTheSchedulerAndOtherEventsDoNot) {
    quiet_link(true);
    // Each round holds the link and asks for a System Read. Only an overrun runs the scheduler,
    // which then sends that read; break, frame and receive-overflow events leave it pending.
    for (const auto& [event, runs] : std::vector<std::pair<int, bool>>{
             {comEventBreak, false}, {comEventFrame, false}, {comEventRxOver, false}, {comEventOverrun, true}}) {
        SCOPED_TRACE(event);
        SerialLinkWriter(state.serial_link).hold();
        SerialLinkWriter(state.serial_link).ask(Request::system_read);
        linked.rig.serial.raise_event(event);
        linked.rig.loop.run_for(1'000);
        EXPECT_EQ(linked.frames().size(), runs ? 1U : 0U);
        EXPECT_EQ(state.serial_link.pending(Request::system_read), !runs);
    }
}

TEST_F(SerialLinkRulesTest, SchedulerServesWritesBeforeReadsInItsFixedOrder) {
    quiet_link(true);
    SerialLinkWriter(state.serial_link).set_port_write_index(0);
    SerialLinkWriter(state.serial_link).set_port_read_index(0);
    // Asked in reverse order, the requests still go out as System Write (02), Flash Write (09),
    // Port Write (03), System Read (04), Port Read (05) and Port Debug Read (08). The seventh run
    // finds nothing left to send.
    for (const Request request : {Request::port_debug_read, Request::port_read, Request::system_read,
                                  Request::port_write, Request::flash_write, Request::system_write})
        SerialLinkWriter(state.serial_link).ask(request);
    for (int run = 0; run < 7; ++run) send_pending_requests(console);
    EXPECT_EQ(codes(linked.frames()), (std::vector<std::uint8_t>{0x02, 0x09, 0x03, 0x04, 0x05, 0x08}));
}

TEST_F(SerialLinkRulesTest, EveryControlByteBitComesFromItsCheckBox) {
    quiet_link(true);
    std::vector<CheckBox*> system_boxes{&form.POWER_MANAGEMENT_OFF, &form.PORT_KNOCKOFF_ENABLE,
                                        &form.AC_DISCONNECT_SELECT, &form.CALIBRATE_CURRENT, &form.CALIBRATE};
    // With every box clear the system control byte is 0x03. Each box adds one bit: 0x40, 0x20,
    // 0x10, 0x08 or 0x04.
    const std::vector<std::pair<CheckBox*, int>> system_bits{{nullptr, 0x03},
                                                             {&form.POWER_MANAGEMENT_OFF, 0x43},
                                                             {&form.AC_DISCONNECT_SELECT, 0x23},
                                                             {&form.PORT_KNOCKOFF_ENABLE, 0x13},
                                                             {&form.CALIBRATE_CURRENT, 0x0B},
                                                             {&form.CALIBRATE, 0x07}};
    for (const auto& [box, byte] : system_bits) {
        SCOPED_TRACE(box ? box->name() : "none");
        for (CheckBox* other : system_boxes) other->set_value(vbUnchecked);
        if (box) box->set_value(vbChecked);
        // release() before each build, or a busy link would keep the write from going out.
        SerialLinkWriter(state.serial_link).release();
        build_system_write(console);
        const auto frames = linked.frames();
        ASSERT_EQ(frames.size(), 1U);
        EXPECT_EQ(frames[0][1], byte);
    }

    struct PortCase {
        int priority;  // list index
        bool legacy;
        bool enable;
        int byte;
    };
    // The port control byte is built from three fields. Priority list index 0, 1 or 2 gives 0x40,
    // 0x80 or 0xC0, and -1 (no selection) gives nothing; legacy detection adds 0x20 and enable
    // adds 0x01. So the last case is 0xC0 | 0x20 | 0x01 = 0xE1.
    for (const PortCase& test : std::vector<PortCase>{{-1, false, false, 0x00},
                                                      {0, false, false, 0x40},
                                                      {1, false, false, 0x80},
                                                      {2, false, false, 0xC0},
                                                      {-1, true, false, 0x20},
                                                      {-1, false, true, 0x01},
                                                      {2, true, true, 0xE1}}) {
        SCOPED_TRACE(test.byte);
        form.PORT_SYS_MGMNT_3[4].set_list_index(test.priority);
        form.DETECT_LEGACY_1[4].set_value(test.legacy ? vbChecked : vbUnchecked);
        form.PORT_SYS_MGMNT_2[4].set_value(test.enable ? vbChecked : vbUnchecked);
        SerialLinkWriter(state.serial_link).release();
        SerialLinkWriter(state.serial_link).set_port_write_index(4);
        build_port_write(console);
        const auto frames = linked.frames();
        ASSERT_EQ(frames.size(), 1U);
        EXPECT_EQ(frames[0][1], 4);
        EXPECT_EQ(frames[0][3], test.byte);
    }
}

TEST_F(SerialLinkRulesTest, WritesAndTheSystemReadRestartTheAutoRefreshCount) {
    using Builder = void (*)(Console&);
    // The flag says whether sending that request restarts Timer1's count.
    const std::vector<std::tuple<const char*, Builder, bool>> builders{
        {"System Write", build_system_write, true}, {"Flash Write", build_flash_write, true},
        {"Port Write", build_port_write, true},     {"System Read", build_system_read, true},
        {"Port Read", build_port_read, false},      {"Port Debug Read", build_port_debug_read, false}};
    quiet_link(true);
    pause_supervision();
    form.Interval_Update.set_value(vbChecked);
    for (const auto& [name, build, restarts] : builders) {
        SCOPED_TRACE(name);
        SerialLinkWriter(state.serial_link).set_port_write_index(0);
        SerialLinkWriter(state.serial_link).set_port_read_index(0);
        // The timer restarts at t = 0 and the request goes out at 1.5 s. A restart moves the next
        // poll to 3.5 s, past the one-second window that ends at 2.5 s; otherwise the poll comes
        // at 2 s, inside it.
        form.Timer1.set_enabled(false);
        form.Timer1.set_enabled(true);
        linked.rig.loop.run_for(3 * second / 2);
        SerialLinkWriter(state.serial_link).release();
        build(console);
        // Drops the built request so the check below sees only poll frames.
        linked.frames();
        SerialLinkWriter(state.serial_link).release();  // the next tick may poll
        linked.rig.loop.run_for(second);
        // Without a restart the poll comes 2 s after the timer's start, inside this second.
        EXPECT_EQ(LinkedConsole::of_code(linked.frames(), 0x04).empty(), restarts);
    }
}

TEST_F(SerialLinkRulesTest, ResetReplyBlocksTheConsoleForSixSeconds) {
    quiet_link(true);
    pause_supervision();
    const Micros start = linked.rig.loop.now();
    Micros probe = 0;
    // The probe is due at 50 ms. The reset ack holds the loop, so the probe runs no sooner than 6
    // s and less than 50 ms after that.
    linked.rig.loop.post(50'000, [&] { probe = linked.rig.loop.now(); });
    arrive(resetAck);
    linked.rig.loop.run_for(7 * second);
    EXPECT_GE(probe - start, 6 * second);
    EXPECT_LT(probe - start, 6 * second + 50'000);
}

TEST_F(SerialLinkRulesTest, PortWriteAckMidSweepCancelsThePendingReads) {
    quiet_link(true);
    // The ack for port 5 moves the write sweep on to port 6 and clears the queued reads. Holding
    // the link first shows the next write goes out without a release.
    SerialLinkWriter(state.serial_link).set_port_write_index(5);
    for (const Request request : {Request::system_read, Request::port_read, Request::port_debug_read})
        SerialLinkWriter(state.serial_link).ask(request);
    SerialLinkWriter(state.serial_link).hold();
    arrive(portWriteAck);
    linked.rig.loop.run_for(second / 10);
    const auto frames = linked.frames();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0][0], 0x03);
    EXPECT_EQ(frames[0][1], 6);
    EXPECT_FALSE(state.serial_link.pending(Request::system_read));
    EXPECT_FALSE(state.serial_link.pending(Request::port_read));
    EXPECT_FALSE(state.serial_link.pending(Request::port_debug_read));
}

TEST_F(SerialLinkRulesTest, EveryChunkRestartsSupervisionUnlessItIsPaused) {
    quiet_link(true);
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        Micros fired = 0;
        form.LinkTimer.on_tick = [&] {
            if (fired == 0) fired = linked.rig.loop.now();
        };
        // The watchdog runs 3.5 s. Paused, the telemetry at 3 s does not restart it, so it fires
        // at 3.5 s; unpaused, the chunk restarts the count and it fires only after 3 + 3.5 = 6.5
        // s.
        state.link_watch_paused = paused;
        form.LinkTimer.set_enabled(false);
        form.LinkTimer.set_enabled(true);
        const Micros start = linked.rig.loop.now();
        linked.rig.loop.run_for(3 * second);
        arrive(telemetry);
        linked.rig.loop.run_for(5 * second);
        form.LinkTimer.set_enabled(false);
        if (paused)
            EXPECT_EQ(fired - start, 3'500'000);
        else
            EXPECT_GT(fired - start, 6'500'000);
    }
}

TEST_F(SerialLinkRulesTest, ChangingTheConnectionTypeEmptiesBothHubLists) {
    // Index 0 of SelectCombo1 is the serial link and index 1 is SNMP. Choosing either one empties
    // both hub lists.
    for (int type : {1, 0}) {
        SCOPED_TRACE(type);
        console.select_link.LinkList1.add_item(serial_link_entry(1));
        form.SwitchList.add_item(serial_switch_entry(1));
        console.select_link.SelectCombo1.add_item("USB/soft RS-232");
        console.select_link.SelectCombo1.add_item("SNMP/LAN & WAN");
        console.select_link.SelectCombo1.choose(type);
        EXPECT_EQ(console.select_link.LinkList1.list_count(), 0);
        EXPECT_EQ(form.SwitchList.list_count(), 0);
        EXPECT_EQ(state.connection_type, type == 0 ? LinkType::serial : LinkType::snmp);
    }
}

TEST_F(SerialLinkRulesTest, ProbeReadsAtMostSeventeenBytes) {
    int input_len = -1;
    linked.hub.responder().set_trace([&](const sim::TraceEntry& entry) {
        // When the hub receives the identify probe (first byte 0x00), the console's read length is
        // checked, so this is the length set for the probe's reply.
        if (entry.kind == sim::TraceEntry::Kind::received && !entry.bytes.empty() && entry.bytes[0] == 0x00)
            input_len = linked.rig.serial.input_len();
    });
    linked.link();
    EXPECT_EQ(input_len, 17);
}

TEST_F(SerialLinkRulesTest, StartUpSelectsTheChosenHubInBothLists) {
    struct Case {
        int switch_index;  // SwitchList's selection when the dialog closes
        int link_index;    // LinkList1's
        int switch_after;
        int link_after;
    };
    // Both lists get two COM1 entries. With SwitchList unselected, LinkList1 moves from 1 to 0 and
    // SwitchList stays at -1; with SwitchList at 0 and LinkList1 at 1, both end at 1.
    for (const Case& test : std::vector<Case>{{-1, 1, -1, 0}, {0, 1, 1, 1}}) {
        SCOPED_TRACE(test.switch_index);
        LinkedConsole fresh;
        SelectLinkForm& dialog = fresh.console.select_link;
        fresh.rig.host.on_modal("SelectLink", [&] {
            for (int n : {1, 1}) {
                dialog.LinkList1.add_item(serial_link_entry(n));
                fresh.form.SwitchList.add_item(serial_switch_entry(n));
            }
            dialog.LinkList1.set_list_index(test.link_index);
            fresh.form.SwitchList.set_list_index(test.switch_index);
            fresh.state.com_scan_found = true;
            dialog.OKButton.click();
        });
        load_main_window(fresh.console);
        EXPECT_EQ(fresh.form.SwitchList.list_index(), test.switch_after);
        EXPECT_EQ(dialog.LinkList1.list_index(), test.link_after);
        EXPECT_TRUE(fresh.state.serial_link.busy());  // linked: the first System Read is out
    }
}

}  // namespace
}  // namespace talvern

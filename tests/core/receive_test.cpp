/*
 * Tests how the console handles chunks arriving on the serial link. The fixture opens the virtual
 * port, holds the link busy and queues a Port Read at index 6, so any dispatch of a good reply
 * shows up as that request being written. receive() tells the console how many bytes to await,
 * sends the chunk and runs the loop for 100 ms. The tests check what is logged and dispatched,
 * when a single-shot command ends, that the port index never passes the last port after a sweep,
 * and what the link records as each exchange's outcome.
 */
#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/download/download_session_writer.h"
#include "core/serial/scheduler.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

// A console on an open serial link with a Port Read in flight and another
// queued, so that a dispatched chunk shows as the queued request going out.
class ReceiveTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    ReceiveTest() {
        state.link_mode = LinkType::serial;
        rig.serial.open();
        SerialLinkWriter(state.serial_link).hold();
        SerialLinkWriter(state.serial_link).ask(Request::port_read);
        SerialLinkWriter(state.serial_link).set_port_read_index(6);
    }
    void receive(const Bytes& chunk) {
        // The console awaits exactly the chunk's length, so a whole chunk counts as a complete
        // reply and nothing more is waited for.
        await_reply(console, static_cast<int>(chunk.size()));
        rig.serial.send_to_console(chunk);
        // 100,000 µs, which is 100 ms of loop time for the port to deliver the chunk and the
        // console to handle it.
        rig.loop.run_for(100'000);
    }
    const ListItems& log() const { return console.main.DebugLog.items(); }

    LinkState& state = console.state;
};

const Bytes portReadRequest{0x05, 0x06, 0x00, 0x0B};

TEST_F(ReceiveTest, ChunksThatAreNotRepliesAreLoggedAndNeverDispatched) {
    Bytes telemetry{0x03, 0xFF, 0x02};
    telemetry.resize(25, 0);
    telemetry.insert(telemetry.end(), {0x01, 0x04});  // a good frame checksum, 27 bytes
    struct Case {
        const char* what;
        Bytes chunk;
        bool prompt_active;
        LinkType link_mode;
        std::vector<std::string> log;
        bool busy_after;
    };
    for (const Case& c : {
             // Cases are a telemetry frame, a reply while the download prompt shows, a reply on
             // the SNMP link, a two-byte partial and a single byte. None of them may write or drop
             // the queued Port Read, and only the partial and the single byte leave the link not
             // busy.
             Case{"telemetry", telemetry, false, LinkType::serial, {"RX: (Port Write) -3-FF-2-0"}, true},
             Case{"prompt", {0x04, 0x00, 0x04}, true, LinkType::serial, {"RX: (System Read) -4-0-4"}, true},
             Case{"snmp link", {0x04, 0x00, 0x04}, false, LinkType::snmp, {}, true},
             Case{"partial",
                  {0x04, 0x00},
                  false,
                  LinkType::serial,
                  {"RX: (System Read) -4-0", "Checksum Error (1)"},
                  false},
             Case{"one byte", {0x04}, false, LinkType::serial, {"RX: (System Read) -4", "Short reply dropped"}, false},
         }) {
        SCOPED_TRACE(c.what);
        console.main.DebugLog.clear();
        rig.serial.discard_input();
        // Empties whatever the previous case left received, so each chunk is judged alone.
        SerialLinkWriter(state.serial_link).received().take_all();  // each case starts with nothing held
        SerialLinkWriter(state.serial_link).hold();
        DownloadSessionWriter(state.download).set_prompt_showing(c.prompt_active);
        state.link_mode = c.link_mode;
        receive(c.chunk);
        ASSERT_EQ(log().size(), c.log.size());
        for (std::size_t i = 0; i < c.log.size(); ++i)
            EXPECT_NE(log()[i].find(c.log[i]), std::string::npos) << log()[i];
        EXPECT_EQ(state.serial_link.busy(), c.busy_after);
        EXPECT_TRUE(state.serial_link.pending(Request::port_read));
        // Nothing written means the queued Port Read did not go out.
        EXPECT_TRUE(rig.serial.take_written().empty());
    }
}

// Every good reply runs the scheduler; only the codes of our requests end a
// single-shot command.
TEST_F(ReceiveTest, UnknownCodesKeepASingleShotCommand) {
    // Codes 2, 9, 10 and 11 end the single-shot command; 0, 6, 7, 12 and 200 leave it on. Every
    // case still writes the queued Port Read, so the scheduler ran each time.
    for (const auto& [code, single_shot_after] : std::vector<std::pair<std::uint8_t, bool>>{{0, true},
                                                                                            {2, false},
                                                                                            {6, true},
                                                                                            {7, true},
                                                                                            {9, false},
                                                                                            {10, false},
                                                                                            {11, false},
                                                                                            {12, true},
                                                                                            {200, true}}) {
        SCOPED_TRACE(int(code));
        SerialLinkWriter(state.serial_link).hold();
        SerialLinkWriter(state.serial_link).ask(Request::port_read);
        SerialLinkWriter(state.serial_link).start_single_shot();
        // A four-byte reply with the code first and last and zeros between is taken as good, so
        // the scheduler runs and the queued request goes out.
        receive({code, 0x00, 0x00, code});
        EXPECT_EQ(rig.serial.take_written(), portReadRequest);
        EXPECT_EQ(state.serial_link.single_shot(), single_shot_after);
    }
}

// A read reply that comes after its sweep has ended (late, or repeated by a
// noisy line) asks for no port past the last one, however often it comes.
TEST_F(ReceiveTest, ReadRepliesAfterTheSweepAskForNoPortPastTheLast) {
    Bytes port_reply(27, 0);
    port_reply.front() = port_reply.back() = 0x05;
    Bytes debug_reply(16, 0);
    debug_reply.front() = debug_reply.back() = 0x08;
    // With no Port Read queued and the index at portCount, the sweep has already ended when the
    // replies arrive.
    SerialLinkWriter(state.serial_link).drop(Request::port_read);
    SerialLinkWriter(state.serial_link).set_port_read_index(portCount);
    for (const Bytes& reply : {debug_reply, port_reply}) {
        // 300 repeats of each reply check that the index stays in range however often a late reply
        // comes.
        for (int i = 0; i < 300; ++i) {
            SerialLinkWriter(state.serial_link).hold();
            receive(reply);
            const Bytes written = rig.serial.take_written();
            // Written requests are walked four bytes at a time, and the byte after each start must
            // be below portCount.
            for (std::size_t at = 0; at + 1 < written.size(); at += 4) ASSERT_LT(written[at + 1], portCount) << i;
        }
    }
}

// Each exchange says what became of it; a telemetry ends none.
TEST_F(ReceiveTest, EachExchangeSaysWhatBecameOfIt) {
    Bytes telemetry{0x03, 0xFF, 0x00};
    telemetry.resize(13, 0);
    telemetry.insert(telemetry.end(), {0x01, 0x02});
    const struct {
        const char* what;
        Bytes chunk;
        Exchange result;
        unsigned ended;
    } cases[] = {
        {"port write ack", {0x03, 0x00, 0x00, 0x03}, Exchange::answered, 1},
        {"code of no request", {0x07, 0x00, 0x00, 0x07}, Exchange::unexpected, 1},
        {"bad checksum", {0x03, 0x00, 0x00, 0x04}, Exchange::bad_checksum, 1},
        {"one byte", {0x04}, Exchange::bad_checksum, 1},
        {"telemetry", telemetry, Exchange::none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SerialLinkWriter(state.serial_link).received().take_all();
        SerialLinkWriter(state.serial_link).hold();
        // Resetting the last exchange to none makes each case's result its own.
        SerialLinkWriter(state.serial_link).ended(Exchange::none);
        const unsigned before = state.serial_link.exchanges_ended();
        receive(c.chunk);
        EXPECT_EQ(state.serial_link.last_exchange(), c.result);
        // The counter rises by one for every reply or rejected chunk, and by none for a telemetry
        // frame.
        EXPECT_EQ(state.serial_link.exchanges_ended() - before, c.ended);
    }
    SerialLinkWriter(state.serial_link).ended(Exchange::answered);
    // A Timer2 tick clears the recorded outcome back to none.
    on_timer2_tick(console);
    EXPECT_EQ(state.serial_link.last_exchange(), Exchange::none);
}

}  // namespace
}  // namespace talvern

#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"
#include "sim/device/hub_model.h"
#include "sim/serial/reply_encoder.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

// What the console made of the bytes it received: the chunks it logged, the
// telemetry it handled and the requests that followed.
struct Outcome {
    std::vector<std::string> log;
    std::vector<Bytes> telemetry;
    Bytes written;
    int checksum_errors = 0;
    bool operator==(const Outcome&) const = default;
};

// The received chunks the log shows, without their time stamps.
std::vector<std::string> received_lines(const ListItems& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (const auto at = line.find("RX:"); at != std::string::npos) out.push_back(line.substr(at));
    return out;
}

// A console on an open serial link waiting for a reply of `awaited` bytes to
// a Port Read of port 7, with the next Port Read queued.
class Receiver : public testing::VirtualConsole {
public:
    explicit Receiver(int awaited) {
        console.on_status_telemetry = [this](const Bytes& frame) { telemetry.push_back(frame); };
        console.state.link_mode = LinkType::serial;
        rig.serial.open();
        SerialLinkWriter(console.state.serial_link).hold();
        SerialLinkWriter(console.state.serial_link).ask(Request::port_read);
        SerialLinkWriter(console.state.serial_link).set_port_read_index(6);
        await_reply(console, awaited);
    }
    // Hands the pieces to the port one after another, each in one read.
    Outcome deliver(const std::vector<Bytes>& pieces) {
        for (const Bytes& piece : pieces) {
            rig.serial.send_to_console_at_once(piece);
            rig.loop.run_for(10'000);
        }
        rig.loop.run_for(400'000);  // past the time a reply is overdue
        return {received_lines(console.main.DebugLog.items()), telemetry, rig.serial.take_written(),
                console.state.serial_link.checksum_errors()};
    }
    // The bytes cross the line one at a time.
    Outcome trickle(const Bytes& bytes) {
        rig.serial.send_to_console(bytes);
        return deliver({});
    }

    std::vector<Bytes> telemetry;
};

struct Kind {
    const char* name;
    Bytes frame;
    int awaited;
};

std::vector<Kind> kinds() {
    sim::HubModel hub;
    return {
        {"system read", sim::encode_system_read(hub), 27},
        {"port read", sim::encode_port_read(hub, 6), 27},
        {"port debug read", sim::encode_port_debug(hub, 6), 16},
        {"port write", sim::encode_ack(0x03), 4},
        {"telemetry awaiting a read", sim::encode_telemetry(hub, true), 27},
        {"telemetry awaiting an ack", sim::encode_telemetry(hub, false), 4},
    };
}

Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A frame gives the console the same result however the line chunks it.
TEST(ReceivedFrames, AFrameCountsTheSameWholeByteByByteAndSplitAnywhere) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const Outcome whole = Receiver(kind.awaited).deliver({kind.frame});
        ASSERT_EQ(whole.checksum_errors, 0);
        ASSERT_EQ(whole.log.size(), 1U);
        EXPECT_EQ(whole.telemetry.size(), kind.frame[1] == 0xFF ? 1U : 0U);
        EXPECT_EQ(Receiver(kind.awaited).trickle(kind.frame), whole);
        for (std::size_t at = 1; at < kind.frame.size(); ++at) {
            SCOPED_TRACE(at);
            const Bytes head(kind.frame.begin(), kind.frame.begin() + static_cast<std::ptrdiff_t>(at));
            const Bytes tail(kind.frame.begin() + static_cast<std::ptrdiff_t>(at), kind.frame.end());
            EXPECT_EQ(Receiver(kind.awaited).deliver({head, tail}), whole);
        }
    }
}

// A telemetry in the same read as a reply is handled as well, before or
// after it, and the reply is dispatched as when it comes alone.
TEST(ReceivedFrames, ATelemetryGluedToAReplyLeavesTheReplyWhole) {
    sim::HubModel hub;
    const Bytes telemetry = sim::encode_telemetry(hub, false);
    for (const Kind& kind : kinds()) {
        if (kind.frame[1] == 0xFF) continue;
        SCOPED_TRACE(kind.name);
        const Outcome alone = Receiver(kind.awaited).deliver({kind.frame});
        for (const bool telemetry_first : {true, false}) {
            SCOPED_TRACE(telemetry_first ? "telemetry first" : "reply first");
            Receiver receiver(kind.awaited);
            const Outcome glued =
                receiver.deliver({telemetry_first ? joined(telemetry, kind.frame) : joined(kind.frame, telemetry)});
            EXPECT_EQ(glued.checksum_errors, 0);
            ASSERT_EQ(glued.telemetry, std::vector<Bytes>{telemetry});
            EXPECT_EQ(glued.log.size(), 2U);
            EXPECT_NE(std::find(glued.log.begin(), glued.log.end(), alone.log[0]), glued.log.end());
        }
    }
}

// Bytes past the awaited reply that are no telemetry are not another reply:
// the next request discards them.
TEST(ReceivedFrames, LeftoverBytesAfterAReplyAreDiscardedByTheNextRequest) {
    sim::HubModel hub;
    const Bytes reply = sim::encode_port_read(hub, 6);
    Receiver receiver(27);
    const Outcome outcome = receiver.deliver({joined(reply, {0x05, 0x07, 0x00})});
    EXPECT_EQ(outcome.log.size(), 1U);
    EXPECT_EQ(outcome.checksum_errors, 0);
    EXPECT_EQ(receiver.console.state.serial_link.received().held(), 0U);
    EXPECT_EQ(outcome.written, (Bytes{0x05, 0x07, 0x00, 0x0C}));
}

// The hub's answer to Reset holds the console for the hub's restart, running
// nothing; the telemetry the hub sends meanwhile is still heard.
TEST(ReceivedFrames, ATelemetryThatArrivesDuringTheResetPauseIsHeard) {
    sim::HubModel hub;
    const Bytes telemetry = sim::encode_telemetry(hub, true);
    Receiver receiver(4);
    receiver.console.state.link_watch_paused = true;  // no hub answers what follows
    receiver.rig.serial.send_to_console(sim::encode_ack(0x01));
    receiver.rig.loop.post_device(3'000'000, [&] { receiver.rig.serial.send_to_console(telemetry); });
    receiver.rig.loop.run_for(7'000'000);
    EXPECT_EQ(receiver.telemetry, std::vector<Bytes>{telemetry});
}

}  // namespace
}  // namespace talvern

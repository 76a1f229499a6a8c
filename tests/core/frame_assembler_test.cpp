#include "core/protocol/frame_assembler.h"

#include <gtest/gtest.h>

#include <random>

#include "sim/device/hub_model.h"
#include "sim/serial/reply_encoder.h"

namespace talvern {
namespace {

const Bytes fourByteReport{0x0C, 0x00, 0x00, 0x0C};
const Bytes fiveByteReport{0x0C, 0x00, 0x00, 0x00, 0x0C};
const Bytes tpe{'T', 'P', 'E', '\r', '\n'};

// Feeds `bytes` in pieces of `piece` bytes, taking frames after each piece.
std::vector<Bytes> frames_of(FrameAssembler& received, const Bytes& bytes, std::size_t piece) {
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const auto end = std::min(bytes.size(), at + piece);
        received.add(
            Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end)));
        while (auto frame = received.take()) frames.push_back(frame->bytes);
        EXPECT_GE(received.wanted(), 1);
    }
    return frames;
}

// Either report form is cut whole, delivered whole or a byte at a time, and
// the bootloader's first line behind it stays for the next state.
TEST(FrameAssembler, TheDownloadReportIsCutInEitherFormAndLeavesWhatFollows) {
    for (const Bytes& report : {fourByteReport, fiveByteReport}) {
        for (const std::size_t piece : {report.size(), std::size_t{1}}) {
            SCOPED_TRACE(testing::Message() << report.size() << " bytes in pieces of " << piece);
            FrameAssembler received;
            received.await(4, FrameAssembler::Cut::download_report);
            EXPECT_EQ(frames_of(received, report, piece), std::vector<Bytes>{report});
        }
        SCOPED_TRACE(testing::Message() << report.size() << " bytes with TPE in one read");
        FrameAssembler received;
        received.await(4, FrameAssembler::Cut::download_report);
        Bytes glued = report;
        glued.insert(glued.end(), tpe.begin(), tpe.end());
        received.add(glued);
        const auto first = received.take();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->bytes, report);
        received.await(5);
        const auto next = received.take();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->bytes, tpe);
    }
}

// A report that never checks is handed over once a fifth byte shows that it
// is not the four-byte form still arriving.
TEST(FrameAssembler, AReportThatDoesNotCheckIsHandedOverAsItCame) {
    FrameAssembler received;
    received.await(4, FrameAssembler::Cut::download_report);
    received.add({0x0C, 0x00, 0x00, 0x0D});
    EXPECT_FALSE(received.take());
    EXPECT_EQ(received.wanted(), 1);
    received.add({0x54});
    const auto frame = received.take();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes, (Bytes{0x0C, 0x00, 0x00, 0x0D, 0x54}));
}

// The port wakes the console once the reply is whole; once the reply is late,
// at the telemetry's length first; and at every byte that decides what a
// frame starting 03 is.
TEST(FrameAssembler, WantedWakesAtTheTelemetryOnceTheReplyIsLate) {
    const struct {
        int awaited;
        bool late;
        Bytes held;
        int wanted;
    } cases[] = {
        {27, false, {}, 27},         {27, true, {}, 15},     {16, true, {}, 15},    {4, true, {}, 4},
        {1, false, {}, 1},           {27, true, {0x04}, 26}, {4, false, {0x03}, 1}, {27, false, {0x03, 0xFF}, 13},
        {4, false, {0x03, 0x00}, 2},
    };
    for (const auto& c : cases) {
        FrameAssembler received;
        received.await(c.awaited);
        if (c.late) received.watch_for_telemetry();
        received.add(c.held);
        EXPECT_EQ(received.wanted(), c.wanted)
            << c.awaited << " awaited, " << (c.late ? "late, " : "") << c.held.size() << " held";
    }
}

// One exchange: what the console awaits and the bytes the line brings, which
// must come out as `frames`.
struct Exchange {
    const char* name;
    int awaited;
    FrameAssembler::Cut cut;
    Bytes line;
    std::vector<Bytes> frames;
};

Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Exchange> exchanges() {
    sim::HubModel hub;
    hub.attach_device(6, {.pd_class = 2, .draw_mw = 6500});
    hub.advance(60'000'000);
    const Bytes telemetry = sim::encode_telemetry(hub, true);
    const Bytes system = sim::encode_system_read(hub);
    const Bytes port = sim::encode_port_read(hub, 6);
    const Bytes debug = sim::encode_port_debug(hub, 6);
    const Bytes part(port.begin(), port.begin() + 14);  // a hub that restarted while it answered
    const Bytes ack = sim::encode_ack(0x03);
    const Bytes short_report = sim::encode_download_report(false);
    const Bytes long_report = sim::encode_download_report(true);
    using Cut = FrameAssembler::Cut;
    return {
        {"system read", 27, Cut::awaited, system, {system}},
        {"port read", 27, Cut::awaited, port, {port}},
        {"port debug read", 16, Cut::awaited, debug, {debug}},
        {"acknowledgement", 4, Cut::awaited, ack, {ack}},
        {"telemetry in place of a read", 27, Cut::awaited, telemetry, {telemetry}},
        {"telemetry in place of an ack", 4, Cut::awaited, telemetry, {telemetry}},
        {"telemetry, then the reply", 27, Cut::awaited, joined(telemetry, port), {telemetry, port}},
        {"reply, then a telemetry", 16, Cut::awaited, joined(debug, telemetry), {debug, telemetry}},
        {"part of a reply, then a telemetry", 27, Cut::awaited, joined(part, telemetry), {part, telemetry}},
        {"four-byte download report", 4, Cut::download_report, short_report, {short_report}},
        {"five-byte download report", 4, Cut::download_report, long_report, {long_report}},
    };
}

// Cuts `line` into pieces of random lengths.
std::vector<Bytes> split(const Bytes& line, std::mt19937& random) {
    std::vector<Bytes> pieces;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t left = line.size() - at;
        const std::size_t length = std::uniform_int_distribution<std::size_t>(1, left)(random);
        pieces.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(at),
                            line.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return pieces;
}

// Every reply and the telemetry come out as the same frames whether the line
// brings them whole, a byte at a time or cut anywhere into any number of
// pieces, and nothing is left over.
TEST(FrameAssembler, EveryReplyAndTheTelemetryComeOutTheSameHoweverTheLineCutsThem) {
    std::mt19937 random(20261214);
    for (const Exchange& exchange : exchanges()) {
        SCOPED_TRACE(exchange.name);
        std::vector<std::vector<Bytes>> deliveries{{exchange.line}, {}};
        for (const std::uint8_t byte : exchange.line) deliveries[1].push_back({byte});
        for (int i = 0; i < 50; ++i) deliveries.push_back(split(exchange.line, random));
        for (const auto& pieces : deliveries) {
            FrameAssembler assembler;
            assembler.await(exchange.awaited, exchange.cut);
            std::vector<Bytes> frames;
            for (const Bytes& piece : pieces) {
                assembler.add(piece);
                while (auto frame = assembler.take()) {
                    EXPECT_EQ(frame->telemetry, frame->bytes[1] == 0xFF);
                    frames.push_back(std::move(frame->bytes));
                }
                EXPECT_GE(assembler.wanted(), 1);
            }
            EXPECT_EQ(frames, exchange.frames) << pieces.size() << " pieces";
            EXPECT_EQ(assembler.held(), 0U);
        }
    }
}

// A late reply of which only a part came before the hub's telemetry: the
// part and the telemetry are told apart, the port waking once the telemetry
// can be whole.
TEST(FrameAssembler, APartOfALateReplyEndsWhereTheTelemetryStarts) {
    sim::HubModel hub;
    const Bytes telemetry = sim::encode_telemetry(hub, true);
    const Bytes part{0x04, 0x00, 0x12, 0x07, 0x03};
    FrameAssembler received;
    received.await(27);
    received.add(joined(part, Bytes(telemetry.begin(), telemetry.begin() + 9)));
    EXPECT_FALSE(received.take());
    EXPECT_EQ(received.wanted(), 13);
    received.watch_for_telemetry();
    EXPECT_FALSE(received.take());
    EXPECT_EQ(received.wanted(), 6);
    received.add(Bytes(telemetry.begin() + 9, telemetry.end()));
    const auto first = received.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, part);
    const auto second = received.take();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->telemetry);
    EXPECT_EQ(second->bytes, telemetry);
}

}  // namespace
}  // namespace talvern

#include "core/state/received_bytes.h"

#include <gtest/gtest.h>

namespace talvern {
namespace {

const Bytes fourByteReport{0x0C, 0x00, 0x00, 0x0C};
const Bytes fiveByteReport{0x0C, 0x00, 0x00, 0x00, 0x0C};
const Bytes tpe{'T', 'P', 'E', '\r', '\n'};

// Feeds `bytes` in pieces of `piece` bytes, taking frames after each piece.
std::vector<Bytes> frames_of(ReceivedBytes& received, const Bytes& bytes, std::size_t piece) {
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
TEST(ReceivedBytes, TheDownloadReportIsCutInEitherFormAndLeavesWhatFollows) {
    for (const Bytes& report : {fourByteReport, fiveByteReport}) {
        for (const std::size_t piece : {report.size(), std::size_t{1}}) {
            SCOPED_TRACE(testing::Message() << report.size() << " bytes in pieces of " << piece);
            ReceivedBytes received;
            received.await(4, ReceivedBytes::Cut::download_report);
            EXPECT_EQ(frames_of(received, report, piece), std::vector<Bytes>{report});
        }
        SCOPED_TRACE(testing::Message() << report.size() << " bytes with TPE in one read");
        ReceivedBytes received;
        received.await(4, ReceivedBytes::Cut::download_report);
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
TEST(ReceivedBytes, AReportThatDoesNotCheckIsHandedOverAsItCame) {
    ReceivedBytes received;
    received.await(4, ReceivedBytes::Cut::download_report);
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
TEST(ReceivedBytes, WantedWakesAtTheTelemetryOnceTheReplyIsLate) {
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
        ReceivedBytes received;
        received.await(c.awaited);
        if (c.late) received.watch_for_telemetry();
        received.add(c.held);
        EXPECT_EQ(received.wanted(), c.wanted)
            << c.awaited << " awaited, " << (c.late ? "late, " : "") << c.held.size() << " held";
    }
}

}  // namespace
}  // namespace talvern

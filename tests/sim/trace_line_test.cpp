/*
 * Checks that trace_line and parse_trace_line round-trip an entry's time, kind, label and bytes,
 * that a note without bytes survives the trip, and that other text is refused.
 */
#include "sim/program/trace_line.h"

#include <gtest/gtest.h>

namespace talvern::sim {
namespace {

TEST(TraceLine, ReadsBackWhatItWrites) {
    const TraceEntry written{2'736'151, TraceEntry::Kind::sent, "System Read", {0x04, 0x00, 0x10, 0xFF}};
    const std::string line = trace_line(written);
    // A time of 2'736'151 µs prints as 2.736151 seconds, right-aligned in twelve characters; a
    // sent entry shows TX.
    EXPECT_EQ(line, "    2.736151 TX System Read: 04 00 10 FF");
    const auto read = parse_trace_line(line);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->time, written.time);
    EXPECT_EQ(read->kind, written.kind);
    EXPECT_EQ(read->what, written.what);
    EXPECT_EQ(read->bytes, written.bytes);

    const auto note = parse_trace_line(trace_line({5, TraceEntry::Kind::note, "restart", {}}));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->kind, TraceEntry::Kind::note);
    EXPECT_TRUE(note->bytes.empty());
    EXPECT_FALSE(parse_trace_line("krv-hubsim: listening"));
}

}  // namespace
}  // namespace talvern::sim

/*
 * Checks FaultInjector::plan, which turns one reply and the current time into the chunks actually
 * sent. A plan also holds the delay before each chunk, a restart flag and the list of faults
 * applied. Each fault is tested alone at probability 1, then silence after a count of replies, and
 * finally that equal options with the same seed give equal plans.
 */
#include "sim/serial/fault_injector.h"

#include <gtest/gtest.h>

namespace talvern::sim {
namespace {

const Bytes reply{0x02, 0x00, 0x00, 0x02};

// Concatenates the chunk bytes and ignores delays, so the content can be compared.
Bytes joined(const FaultInjector::Plan& plan) {
    Bytes all;
    for (const auto& chunk : plan.chunks) all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
    return all;
}

TEST(FaultInjector, WithoutFaultsTheReplyGoesOutWhole) {
    FaultInjector faults;
    const auto plan = faults.plan(reply, 0);
    ASSERT_EQ(plan.chunks.size(), 1u);
    EXPECT_EQ(plan.chunks[0].bytes, reply);
    EXPECT_TRUE(plan.faults.empty());
}

TEST(FaultInjector, EachFaultChangesTheReplyItsWay) {
    EXPECT_TRUE(FaultInjector({.drop = 1}).plan(reply, 0).chunks.empty());

    const Bytes corrupted = joined(FaultInjector({.corrupt = 1}).plan(reply, 0));
    ASSERT_EQ(corrupted.size(), reply.size());
    int differing = 0;
    for (std::size_t i = 0; i < reply.size(); ++i) differing += corrupted[i] != reply[i];
    EXPECT_EQ(differing, 1);

    const Bytes noisy = joined(FaultInjector({.garbage = 1}).plan(reply, 0));
    // One to four garbage bytes are placed in front, and the reply itself is still the last four
    // bytes.
    ASSERT_GE(noisy.size(), reply.size() + 1);
    ASSERT_LE(noisy.size(), reply.size() + 4);
    EXPECT_EQ(Bytes(noisy.end() - 4, noisy.end()), reply);

    const auto split = FaultInjector({.split = 1}).plan(reply, 0);
    ASSERT_EQ(split.chunks.size(), 2u);
    EXPECT_EQ(split.chunks[1].delay, 20'000);
    EXPECT_EQ(joined(split), reply);

    const auto restart = FaultInjector({.restart = 1}).plan(reply, 0);
    EXPECT_TRUE(restart.restart);
    ASSERT_EQ(restart.chunks.size(), 1u);
    const Bytes& part = restart.chunks[0].bytes;
    ASSERT_GE(part.size(), 1u);
    ASSERT_LT(part.size(), reply.size());
    // A restart sends only a nonempty proper prefix of the reply.
    EXPECT_EQ(part, Bytes(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(part.size())));
}

TEST(FaultInjector, FallsSilentAfterSomeRepliesForAWhile) {
    FaultInjector faults({.silent_after = 2u, .silent_for = 1'000'000});
    EXPECT_EQ(faults.plan(reply, 0).chunks.size(), 1u);
    EXPECT_EQ(faults.plan(reply, 10).chunks.size(), 1u);
    // The third reply, at time 20, is the first one silenced, and silent_for is counted from
    // there.
    EXPECT_TRUE(faults.plan(reply, 20).chunks.empty());
    EXPECT_TRUE(faults.plan(reply, 999'000).chunks.empty());
    // 20 + 1'000'000 = 1'000'020 is the first time replies come back.
    EXPECT_EQ(faults.plan(reply, 1'000'020).chunks.size(), 1u);
}

TEST(FaultInjector, SilenceWithoutAnEndLastsForGood) {
    FaultInjector faults({.silent_after = 0u});
    EXPECT_TRUE(faults.plan(reply, 0).chunks.empty());
    // With no silent_for given, the silence never ends.
    EXPECT_TRUE(faults.plan(reply, 3'600'000'000).chunks.empty());
}

TEST(FaultInjector, SameSeedSameFaults) {
    const FaultOptions options{.drop = 0.3, .corrupt = 0.3, .garbage = 0.3, .split = 0.3, .seed = 7};
    FaultInjector first(options);
    FaultInjector second(options);
    for (int i = 0; i < 50; ++i) {
        const auto a = first.plan(reply, i);
        const auto b = second.plan(reply, i);
        EXPECT_EQ(joined(a), joined(b));
        EXPECT_EQ(a.faults, b.faults);
    }
}

}  // namespace
}  // namespace talvern::sim

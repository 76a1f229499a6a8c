/*
 * Tests the control rules that the forms rely on. A CheckBox runs its click handler only on a real
 * change. A list trim keeps the selection on the same item. A Timer schedules its ticks on a
 * VirtualEventLoop according to its enabled state and interval.
 */
#include "core/forms/controls.h"

#include <gtest/gtest.h>

#include "sim/virtual/virtual_event_loop.h"

namespace talvern {
namespace {

// Setting the same value twice runs the handler once. A click toggles the box and runs it again. A
// click on a disabled box does nothing.
TEST(CheckBox, CodeAndOperatorRunTheClickHandlerOnlyWhenTheValueChanges) {
    CheckBox box{"box", "Box"};
    int clicks = 0;
    box.on_click = [&] { ++clicks; };
    box.set_value(vbChecked);
    box.set_value(vbChecked);
    EXPECT_EQ(clicks, 1);
    box.click();
    EXPECT_FALSE(box.checked());
    EXPECT_EQ(clicks, 2);
    box.set_enabled(false);
    box.click();
    EXPECT_EQ(clicks, 2);
}

// Trimming two items from the front moves selection index 3 ("d") to 1 and counts 2 dropped. Index
// 2 is then out of range and refused. clear() resets both the selection and the dropped count.
TEST(ListControl, TrimKeepsTheSelectionOnItsItem) {
    ListBox list{"list"};
    for (const char* item : {"a", "b", "c", "d"}) list.add_item(item);
    list.set_list_index(3);
    list.trim_front(2);
    EXPECT_EQ(list.items(), (ListItems{"c", "d"}));
    EXPECT_EQ(list.list_index(), 1);
    EXPECT_EQ(list.dropped_front(), 2U);
    EXPECT_FALSE(list.set_list_index(2));
    list.clear();
    EXPECT_EQ(list.list_index(), -1);
    EXPECT_EQ(list.dropped_front(), 0U);
}

// The timer is enabled at 3 s with a 2000 ms interval, so it ticks at 5 s and 7 s. Changing the
// interval to 1000 at 7.5 s restarts the wait, giving a tick at 8.5 s. Disabling it at 8.7 s stops
// any further ticks.
TEST(Timer, TicksWhileEnabledAndRestartsWhenItsIntervalChanges) {
    sim::VirtualEventLoop loop;
    Timer timer{loop, "t", 2000};
    std::vector<sim::VirtualEventLoop::Micros> ticks;
    timer.on_tick = [&] { ticks.push_back(loop.now()); };
    loop.run_for(3'000'000);
    EXPECT_TRUE(ticks.empty());
    timer.set_enabled(true);   // at 3 s
    loop.run_for(4'500'000);   // ticks at 5 s and 7 s
    timer.set_interval(1000);  // at 7.5 s: next tick a full second later
    loop.run_for(1'200'000);
    timer.set_enabled(false);
    loop.run_for(5'000'000);
    EXPECT_EQ(ticks, (std::vector<sim::VirtualEventLoop::Micros>{5'000'000, 7'000'000, 8'500'000}));
}

// An interval of 0 keeps an enabled timer silent for the whole 10 s.
TEST(Timer, ZeroIntervalNeverTicks) {
    sim::VirtualEventLoop loop;
    Timer timer{loop, "download_timer", 0};
    int ticks = 0;
    timer.on_tick = [&] { ++ticks; };
    timer.set_enabled(true);
    loop.run_for(10'000'000);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace talvern

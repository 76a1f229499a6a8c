/*
 * Checks QtEventLoop, the event loop the console runs on under Qt. Idle process_events calls must
 * block instead of spinning. Timer callbacks may stop or start timers from inside a tick. sleep_ms
 * holds back timers and socket data while the window system keeps painting, and what was held back
 * runs on the next turns. The clock methods must agree with Qt's local time and date.
 */
#include "qt/qt_event_loop.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTime>
#include <QWidget>

#include "test_application.h"

namespace talvern::qt {
namespace {

// User plus system CPU time of this process, in seconds.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class QtEventLoopTest : public ::testing::Test {
protected:
    // Declared before the loop, so the application exists when the loop is built.
    QApplication& app = test_application();
    QtEventLoop loop;
};

TEST_F(QtEventLoopTest, IdleTurnsSleepInsteadOfSpinning) {
    QElapsedTimer wall;
    const double cpu_before = cpu_seconds();
    int turns = 0;
    wall.start();
    // If each turn waits its full 40 ms, 200 ms takes about 5 turns; 20 leaves room for early
    // wakeups.
    while (wall.elapsed() < 200) {
        loop.process_events(40);
        ++turns;
    }
    EXPECT_LE(turns, 20);
    EXPECT_LT(cpu_seconds() - cpu_before, 0.05) << "an idle wait must not spin";
}

TEST_F(QtEventLoopTest, TimersTickAndMayStopThemselves) {
    int ticks = 0;
    EventLoop::TimerId id = 0;
    // The id is captured by reference and assigned before the first tick, so the callback stops
    // its own timer on the third tick.
    id = loop.start_timer(10, [&] {
        if (++ticks == 3) loop.stop_timer(id);
    });
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 150) loop.process_events(20);
    EXPECT_EQ(ticks, 3);
}

TEST_F(QtEventLoopTest, ATickMayStopItsTimerAndStartAnother) {
    int first = 0;
    int second = 0;
    EventLoop::TimerId id = 0;
    // The callback reassigns id to the new timer, so the stop after the loop ends the second
    // timer.
    id = loop.start_timer(10, [&] {
        ++first;
        loop.stop_timer(id);
        id = loop.start_timer(10, [&] { ++second; });
    });
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 150) loop.process_events(20);
    loop.stop_timer(id);
    EXPECT_EQ(first, 1);
    EXPECT_GE(second, 3);
}

TEST_F(QtEventLoopTest, SleepRunsNoEvents) {
    int ticks = 0;
    const EventLoop::TimerId id = loop.start_timer(5, [&] { ++ticks; });
    // The 5 ms timer falls due several times during the 30 ms sleep but must not run until the
    // next process_events.
    loop.sleep_ms(30);
    EXPECT_EQ(ticks, 0);
    loop.process_events(50);
    EXPECT_GE(ticks, 1);
    loop.stop_timer(id);
}

// A window that counts its paints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The 6 s after a Reset reply: the console's timers and received data wait,
// the window keeps painting, and what waited is handled after the wait.
TEST_F(QtEventLoopTest, BlockingWaitKeepsPaintingWhileNoHandlerRuns) {
    PaintCounter window;
    window.resize(120, 80);
    window.show();
    QTimer exposes;  // the window system asking for paints, as it does on a window moved over ours
    QObject::connect(&exposes, &QTimer::timeout, &window, [&window] { window.update(); });
    exposes.start(50);
    int ticks = 0;
    const EventLoop::TimerId timer = loop.start_timer(20, [&] { ++ticks; });
    // A pipe stands in for a serial line; its read end is watched like received data.
    int line[2];
    ASSERT_EQ(::pipe(line), 0);
    QSocketNotifier data(line[0], QSocketNotifier::Read);
    int received = 0;
    QObject::connect(&data, &QSocketNotifier::activated, &data, [&] {
        char byte = 0;
        if (::read(line[0], &byte, 1) == 1) ++received;
    });
    // One turn first, so the counts below start from a settled state.
    loop.process_events(60);

    const int ticks_before = ticks;
    const int paints_before = window.paints;
    // The byte is pending before the wait begins, so it must be held back through it.
    ASSERT_EQ(::write(line[1], "x", 1), 1);
    QElapsedTimer wall;
    wall.start();
    loop.sleep_ms(6000);
    EXPECT_GE(wall.elapsed(), 6000);
    EXPECT_EQ(ticks, ticks_before) << "no timer tick during the wait";
    EXPECT_EQ(received, 0) << "received data waits";
    // 6000 ms at one request per 50 ms is about 120 paints; 60 is the floor.
    EXPECT_GE(window.paints - paints_before, 60) << "the window painted about every 50 ms";

    wall.restart();
    while (wall.elapsed() < 100 && (received == 0 || ticks == ticks_before)) loop.process_events(10);
    EXPECT_EQ(received, 1);
    EXPECT_GE(ticks, ticks_before + 1);
    loop.stop_timer(timer);
    ::close(line[0]);
    ::close(line[1]);
}

TEST_F(QtEventLoopTest, ClockReadsLocalTimeOfDay) {
    // Seconds since local midnight.
    const double now = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    EXPECT_NEAR(loop.time_of_day(), now, 1.0);
    const QDateTime date = QDateTime::currentDateTime();
    const WallTime wall = loop.wall_time();
    EXPECT_NEAR(wall.epoch_seconds, static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0, 1.0);
    EXPECT_EQ(wall.utc_offset_seconds, date.offsetFromUtc());
    const double since = loop.monotonic_seconds();
    loop.sleep_ms(20);
    EXPECT_GE(loop.monotonic_seconds() - since, 0.019);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromStdString(loop.clock_text()))
                    .hasMatch());
}

}  // namespace
}  // namespace talvern::qt

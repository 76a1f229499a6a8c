#include "qt/qt_event_loop.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTime>

#include "test_application.h"

namespace talvern::qt {
namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class QtEventLoopTest : public ::testing::Test {
protected:
    QApplication& app = test_application();
    QtEventLoop loop;
};

TEST_F(QtEventLoopTest, IdleTurnsSleepInsteadOfSpinning) {
    QElapsedTimer wall;
    const double cpu_before = cpu_seconds();
    int turns = 0;
    wall.start();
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
    id = loop.start_timer(10, [&] {
        if (++ticks == 3) loop.stop_timer(id);
    });
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 150) loop.process_events(20);
    EXPECT_EQ(ticks, 3);
}

TEST_F(QtEventLoopTest, SleepRunsNoEvents) {
    int ticks = 0;
    const EventLoop::TimerId id = loop.start_timer(5, [&] { ++ticks; });
    loop.sleep_ms(30);
    EXPECT_EQ(ticks, 0);
    loop.process_events(50);
    EXPECT_GE(ticks, 1);
    loop.stop_timer(id);
}

TEST_F(QtEventLoopTest, ClockReadsLocalTimeOfDay) {
    const double now = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    EXPECT_NEAR(loop.time_of_day(), now, 1.0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromStdString(loop.clock_text()))
                    .hasMatch());
}

}  // namespace
}  // namespace talvern::qt

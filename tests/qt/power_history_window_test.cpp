#include "qt/power_history_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/history/power_plot.h"
#include "qt/main_window_view.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

constexpr sim::VirtualEventLoop::Micros second = 1'000'000;

// The chart's points of one port, as the history has them.
QList<QPointF> history_points(const PowerHistory& history, int port) {
    QList<QPointF> points;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const PowerSample& sample = history.at(i);
        points.append({sample.time.epoch_seconds * 1000.0, sample.reading.ports[port].power_mw / 1000.0});
    }
    return points;
}

class PowerHistoryWindowTest : public ::testing::Test {
protected:
    PowerHistoryWindowTest() : hub(rig.loop, rig.serial, 1) {
        hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 6500});
        hub.model().attach_device(5, {.pd_class = 1, .draw_mw = 3100});
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        rig.loop.run_for(3 * second);
        load_main_window(console);
    }

    PowerHistoryWindow* open() {
        view.findChild<QAction*>(QStringLiteral("PowerHistoryMenu"))->trigger();
        return view.power_history();
    }
    QPushButton* button(PowerHistoryWindow* window, const char* text) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text)) return b;
        return nullptr;
    }

    QApplication& app = test_application();
    sim::VirtualPlatform rig;
    Console console{rig.platform()};
    sim::VirtualHub hub;
    MainWindowView view{console};
    const PowerHistory& history = console.history;
};

TEST_F(PowerHistoryWindowTest, PickedPortsAndSpanShowTheHistorysPoints) {
    rig.loop.run_for(60 * second);
    hub.model().set_port_enabled(5, false);
    rig.loop.run_for(30 * second);
    hub.model().set_port_enabled(5, true);
    rig.loop.run_for(30 * second);

    PowerHistoryWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Power History"));
    for (int port = 0; port < portCount; ++port) EXPECT_TRUE(window->port_series(port)->isVisible()) << port;

    button(window, "No Ports")->click();
    window->port_list()->item(0)->setCheckState(Qt::Checked);
    window->port_list()->item(5)->setCheckState(Qt::Checked);
    window->span_box()->setCurrentIndex(1);  // 1 hour

    ASSERT_GE(history.size(), 55U);
    EXPECT_EQ(window->port_series(0)->points(), history_points(history, 0));
    EXPECT_EQ(window->port_series(5)->points(), history_points(history, 5));
    EXPECT_EQ(window->port_series(0)->name(), QStringLiteral("Port 1"));
    EXPECT_NE(window->port_series(0)->color(), window->port_series(5)->color());
    for (int port : {1, 4, 23}) {
        EXPECT_FALSE(window->port_series(port)->isVisible()) << port;
        EXPECT_EQ(window->port_series(port)->count(), 0) << port;
    }
    ASSERT_EQ(window->total_series()->count(), static_cast<int>(history.size()));
    EXPECT_DOUBLE_EQ(window->total_series()->at(0).y(), history.at(0).reading.total_dw / 10.0);
    EXPECT_DOUBLE_EQ(window->limit_series()->at(0).y(), history.at(0).reading.limit_w);

    // Port 6 went off and came back: a mark at each change, on its line.
    const QList<QPointF> off = window->mark_series(static_cast<int>(PortState::disabled))->points();
    ASSERT_EQ(off.size(), 1);
    EXPECT_TRUE(window->port_series(5)->points().contains(off[0]));
    EXPECT_EQ(off[0].y(), 0.0);
    EXPECT_GE(window->mark_series(static_cast<int>(PortState::connected))->count(), 2);

    // Live, it follows new sweeps; paused, it stays, and looks back.
    rig.loop.run_for(10 * second);
    EXPECT_EQ(window->port_series(0)->points(), history_points(history, 0));
    window->pause_box()->setChecked(true);
    const int shown = window->port_series(0)->count();
    rig.loop.run_for(10 * second);
    EXPECT_EQ(window->port_series(0)->count(), shown);
    EXPECT_TRUE(window->look_back()->isEnabled());
    window->span_box()->setCurrentIndex(0);  // 10 minutes: everything still fits
    EXPECT_EQ(window->port_series(0)->count(), shown);
    window->pause_box()->setChecked(false);
    EXPECT_EQ(window->port_series(0)->points(), history_points(history, 0));
}

}  // namespace
}  // namespace talvern::qt

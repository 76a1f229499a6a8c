/*
 * Checks the power history window against the console's own PowerHistory. The window draws each
 * checked port, the total and the power limit as lines whose x is the sample time in epoch
 * milliseconds. It marks port state changes on the lines, and shades stretches without readings as
 * bands. Over longer spans each run of samples is cut to its lowest and highest point. The tests
 * drive a virtual hub to build history, or fill a PowerHistory directly, then compare the window's
 * points with points rebuilt from that history.
 */
#include "qt/power_history_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/history/power_plot.h"
#include "qt/main_window_view.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// Microseconds in one second, the unit that rig.loop.run_for counts in.
constexpr sim::VirtualEventLoop::Micros second = 1'000'000;

// The points of a line, as the history has them from index `from` on.
QList<QPointF> history_points(const PowerHistory& history, double (*value)(const PowerSample&), std::size_t from = 0) {
    // Builds x the way the window's lines do, as epoch seconds times 1000, so the lists can be
    // compared point for point; samples before `from` are skipped.
    QList<QPointF> points;
    for (std::size_t i = from; i < history.size(); ++i) {
        const PowerSample& sample = history.at(i);
        points.append({sample.time.epoch_seconds * 1000.0, value(sample)});
    }
    return points;
}

// Port power is in milliwatts and lines are drawn in watts, so 6500 mW becomes 6.5. Port N is
// index N-1.
double port1_power(const PowerSample& sample) { return sample.reading.ports[0].power_mw / 1000.0; }
double port6_power(const PowerSample& sample) { return sample.reading.ports[5].power_mw / 1000.0; }
double port3_power(const PowerSample& sample) { return sample.reading.ports[2].power_mw / 1000.0; }
// The total is stored in tenths of the drawn unit, so 600 becomes 60.
double total_power(const PowerSample& sample) { return sample.reading.total_dw / 10.0; }

// A line cut into runs of `run_seconds` shows, of each run of the history's
// points, its lowest and highest point in time order, and nothing else.
void expect_runs_shown(const QList<QPointF>& shown, const QList<QPointF>& history, double run_seconds) {
    // Groups points into runs by floor(seconds / run_seconds). For example, with 24 s runs a point
    // at 50 s falls in run 2, which covers 48 to 72 s.
    std::map<double, QList<QPointF>> want, got;
    for (const QPointF& p : history) want[std::floor(p.x() / 1000.0 / run_seconds)].append(p);
    for (const QPointF& p : shown) got[std::floor(p.x() / 1000.0 / run_seconds)].append(p);
    // Every run the history has must show points, and no run may be shown that the history lacks.
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [run, samples] : want) {
        const QList<QPointF>& points = got[run];
        ASSERT_FALSE(points.isEmpty()) << run;
        ASSERT_LE(points.size(), 2) << run;
        if (points.size() == 2) {
            EXPECT_LT(points[0].x(), points[1].x()) << run;
        }
        auto by_value = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
        // Shown points must be real samples, not averages or other made-up values.
        for (const QPointF& p : points) EXPECT_TRUE(samples.contains(p)) << run;
        EXPECT_EQ(std::min_element(points.begin(), points.end(), by_value)->y(),
                  std::min_element(samples.begin(), samples.end(), by_value)->y())
            << run;
        EXPECT_EQ(std::max_element(points.begin(), points.end(), by_value)->y(),
                  std::max_element(samples.begin(), samples.end(), by_value)->y())
            << run;
    }
}

// The fixture brings up a console linked to a virtual hub with devices on ports 1 and 6. The
// SelectLink dialog that comes up while linking is answered by picking the first port entry and
// pressing OK.
class PowerHistoryWindowTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    PowerHistoryWindowTest() : hub(rig.loop, rig.serial, 1) {
        hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 6500});
        hub.model().attach_device(5, {.pd_class = 1, .draw_mw = 3100});
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        // Runs the virtual loop for 3 s before the main window loads over the console.
        rig.loop.run_for(3 * second);
        load_main_window(console);
    }

    // Opens the window through the menu action found by its object name, then returns the window
    // the main view holds.
    PowerHistoryWindow* open() {
        view.findChild<QAction*>(QStringLiteral("PowerHistoryMenu"))->trigger();
        return view.power_history();
    }
    // Finds a button by its exact caption, or returns nullptr when none has it.
    QPushButton* button(PowerHistoryWindow* window, const char* text) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text)) return b;
        return nullptr;
    }

    // Declared first so that it is initialized before the hub and the main view, which create Qt
    // objects.
    QApplication& app = test_application();
    sim::VirtualHub hub;
    MainWindowView view{console};
    // A live reference: it grows while the loop runs, so later expectations see the newest sweeps.
    const PowerHistory& history = console.history;
};

TEST_F(PowerHistoryWindowTest, PickedPortsAndSpanShowTheHistorysPoints) {
    // Port 6 is on for 60 s, off for 30 s and back on for 30 s, so the history holds one disable
    // and one re-enable.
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
    // On opening, every port's line is shown.
    for (int port = 0; port < portCount; ++port) EXPECT_TRUE(window->port_series(port)->isVisible()) << port;

    // Clears all ports, then checks only Port 1 and Port 6.
    button(window, "No Ports")->click();
    window->port_list()->item(0)->setCheckState(Qt::Checked);
    window->port_list()->item(5)->setCheckState(Qt::Checked);
    window->span_box()->setCurrentIndex(0);  // 10 minutes: every sample
    // The comparisons below are only meaningful if the run left a real amount of history.
    ASSERT_GE(history.size(), 55U);
    EXPECT_EQ(window->port_points(0), history_points(history, port1_power));
    EXPECT_EQ(window->port_points(5), history_points(history, port6_power));
    EXPECT_EQ(window->port_series(0)->name(), QStringLiteral("Port 1"));
    EXPECT_NE(window->port_series(0)->color(), window->port_series(5)->color());
    // Unchecked ports are hidden and keep no points. Port index 23 is the 24th port.
    for (int port : {1, 4, 23}) {
        EXPECT_FALSE(window->port_series(port)->isVisible()) << port;
        EXPECT_TRUE(window->port_points(port).isEmpty()) << port;
    }
    EXPECT_EQ(window->total_points(), history_points(history, total_power));
    ASSERT_FALSE(window->limit_points().isEmpty());
    // The limit line starts at the first sample's limit.
    EXPECT_DOUBLE_EQ(window->limit_points()[0].y(), history.at(0).reading.limit_w);

    // Port 6 went off and came back: a mark at each change, on its line.
    const QList<QPointF> off = window->mark_series(static_cast<int>(PortState::disabled))->points();
    // One disabled mark, drawn at zero on Port 6's own line.
    ASSERT_EQ(off.size(), 1);
    EXPECT_TRUE(window->port_points(5).contains(off[0]));
    EXPECT_EQ(off[0].y(), 0.0);
    EXPECT_GE(window->mark_series(static_cast<int>(PortState::connected))->count(), 2);

    // An hour: runs of 24 s, each drawn with its lowest and highest reading;
    // the marks stay where they were.
    window->span_box()->setCurrentIndex(1);
    // 3600 s cut into 24 s runs gives 150 runs.
    ASSERT_EQ(window->run_seconds(), 24.0);
    expect_runs_shown(window->port_points(5), history_points(history, port6_power), 24.0);
    expect_runs_shown(window->total_points(), history_points(history, total_power), 24.0);
    EXPECT_EQ(window->mark_series(static_cast<int>(PortState::disabled))->points(), off);
    // With at most two points per 24 s run, the line must hold far fewer points than the history.
    EXPECT_LT(window->port_points(5).size(), static_cast<int>(history.size()) / 4);

    // Live, it follows new sweeps, past the time scale's next step too.
    hub.model().attach_device(0, {.pd_class = 3, .draw_mw = 8800});
    rig.loop.run_for(500 * second);
    expect_runs_shown(window->port_points(0), history_points(history, port1_power), 24.0);
    expect_runs_shown(window->port_points(5), history_points(history, port6_power), 24.0);
    EXPECT_EQ(window->port_points(0).last().y(), 8.8);

    // Paused, it stays, and looks back.
    window->pause_box()->setChecked(true);
    const QList<QPointF> paused = window->port_points(0);
    rig.loop.run_for(10 * second);
    EXPECT_EQ(window->port_points(0), paused);
    EXPECT_TRUE(window->look_back()->isEnabled());
    window->span_box()->setCurrentIndex(0);  // the last 10 minutes before the pause
    // Rebuilds the expected 10 minutes ending at the last point drawn before the pause. Samples
    // added while paused are trimmed off the end.
    const std::size_t shown_from = history.first_at_or_after(paused.last().x() / 1000.0 - 600);
    QList<QPointF> last_ten = history_points(history, port1_power, shown_from);
    while (last_ten.last().x() > paused.last().x()) last_ten.removeLast();
    EXPECT_EQ(window->port_points(0), last_ten);
    // Looking back as far as possible brings the oldest sample to the start of the line.
    window->look_back()->setValue(window->look_back()->minimum());
    EXPECT_EQ(window->port_points(0).first(), history_points(history, port1_power).first());
    // Unpausing jumps back to the newest sample.
    window->pause_box()->setChecked(false);
    EXPECT_EQ(window->port_points(0).last(), history_points(history, port1_power).last());
}

// At the window's own size every line is named where it can be seen: the
// unit's lines and the marks in the chart's legend, each port's line by its
// entry in the port list, with a piece of the line in its colour.
TEST_F(PowerHistoryWindowTest, EveryLineIsNamedAtTheWindowsSize) {
    PowerHistoryWindow* window = open();
    // Lets the layout settle so that the legend's geometry is real.
    QCoreApplication::processEvents();
    QLegend* legend = window->chart_view()->chart()->legend();
    // Only text wholly inside the legend's scene rectangle counts, so clipped or hidden names are
    // not accepted.
    const QRectF shown = legend->sceneBoundingRect();
    QStringList named;
    // Walks the legend's item tree and collects every visible text item inside it.
    std::function<void(QGraphicsItem*)> look = [&](QGraphicsItem* item) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && shown.contains(text->sceneBoundingRect())) named << text->toPlainText();
        for (QGraphicsItem* child : item->childItems()) look(child);
    };
    look(legend);
    // Sorted, so the legend's order does not matter. Port names must not appear here.
    named.sort();
    EXPECT_EQ(named,
              (QStringList{QStringLiteral("Connected"), QStringLiteral("Detecting"), QStringLiteral("Disabled"),
                           QStringLiteral("Error"), QStringLiteral("Power Limit"), QStringLiteral("Total Power")}));

    QListWidget* ports = window->port_list();
    for (int port = 0; port < portCount; ++port) {
        QListWidgetItem* item = ports->item(port);
        EXPECT_EQ(item->text(), window->port_series(port)->name());
        // Each port row fits in the list's viewport without scrolling.
        EXPECT_TRUE(ports->viewport()->rect().contains(ports->visualItemRect(item))) << "Port " << port + 1;
        // The centre pixel (9, 5) of the 18 by 10 icon must be the line's colour.
        const QImage sample = item->icon().pixmap(18, 10).toImage();
        EXPECT_EQ(sample.pixel(9, 5), window->port_series(port)->color().rgb()) << "Port " << port + 1;
    }
}

// Sweeps with a minute without readings between them: a band covers the
// minute, and no line crosses it; the lines go on either side.
TEST(PowerHistoryWindowGaps, AStretchWithoutReadingsIsABandNoLineCrosses) {
    test_application();
    // A history that holds 500 samples.
    PowerHistory history(500);
    const double start = 1797249600.0;
    // Sets the current reading and adds it at time t. A power of 600 gives a total of 600 and
    // 24000 mW on port 1.
    auto add = [&history](double t, int power) {
        history.current().total_dw = static_cast<std::uint16_t>(power);
        history.current().ports[0].power_mw = static_cast<std::uint16_t>(power * 40);
        history.add({t, 0});
    };
    // The first sweeps run from start to start+198, every 2 s. The second set begins at start+258,
    // leaving 60 s without readings.
    for (int i = 0; i < 100; ++i) add(start + 2.0 * i, 600);
    for (int i = 0; i < 100; ++i) add(start + 258.0 + 2.0 * i, 600);
    PowerHistoryWindow window(history);
    window.span_box()->setCurrentIndex(0);
    window.show();
    QCoreApplication::processEvents();
    // Refreshes after showing, so the chart is drawn at its laid-out size.
    window.refresh();
    ASSERT_EQ(window.gaps(), (std::vector<PlotGap>{{start + 198, start + 258}}));

    QChart* chart = window.chart_view()->chart();
    const QImage image = window.chart_view()->grab().toImage();
    // Maps a time in seconds to the view's pixel column through the chart's value-to-position
    // mapping.
    auto column = [&](double seconds) {
        const QPointF at = chart->mapToScene(chart->mapToPosition(QPointF(seconds * 1000.0, 0), window.port_series(0)));
        return window.chart_view()->mapFromScene(at).x();
    };
    const QRect plot = window.chart_view()->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
    auto colours_at = [&](int x) {
        QSet<QRgb> colours;
        // Skips 2 pixels at the plot area's top and bottom edges.
        for (int y = plot.top() + 2; y < plot.bottom() - 2; ++y) colours.insert(image.pixel(x, y));
        return colours;
    };
    // Mid-gap, every sampled pixel is the band's grey, so no line crosses it.
    EXPECT_EQ(colours_at(column(start + 228)), (QSet<QRgb>{QColor(232, 232, 232).rgb()}));
    // The total's line is drawn black.
    EXPECT_TRUE(colours_at(column(start + 100)).contains(QColor(Qt::black).rgb())) << "the total's line before";
    EXPECT_TRUE(colours_at(column(start + 300)).contains(QColor(Qt::black).rgb())) << "and after";

    // Added sweeps after another gap: the newest part has its band too.
    add(start + 500, 600);
    add(start + 502, 600);
    EXPECT_EQ(window.gaps(), (std::vector<PlotGap>{{start + 198, start + 258}, {start + 456, start + 500}}));
}

// A full history loses its oldest sample at every sweep; everything kept is
// drawn from the first whole run on, sweep after sweep.
TEST(PowerHistoryWindowFull, EverythingKeptFollowsAHistoryThatIsFull) {
    test_application();
    // 500 adds fill the history, so from then on each add drops the oldest sample.
    PowerHistory history(500);
    auto add = [&history](int i) {
        // The modulo patterns vary the readings, so each run has a distinct lowest and highest
        // value.
        history.current().ports[2].power_mw = static_cast<std::uint16_t>(i * 37 % 5000);
        history.current().total_dw = static_cast<std::uint16_t>(i * 53 % 900);
        history.add({1797249600.0 + 2.0 * i, 0});
    };
    for (int i = 0; i < 500; ++i) add(i);
    PowerHistoryWindow window(history);
    // Span index 2, which the loop asserts cuts into 8 s runs.
    window.span_box()->setCurrentIndex(2);
    window.show();
    for (int i = 500; i < 1000; ++i) {
        add(i);
        // Checks on every 25th sweep and on the last one.
        if (i % 25 != 0 && i != 999) continue;
        const double run = window.run_seconds();
        ASSERT_EQ(run, 8.0);
        // Skips the partial run at the old end. Start is a multiple of 8, so if the oldest sample
        // is at start+1002, the boundary is start+1008 and the samples from 1002 to 1006 are left
        // out.
        const std::size_t from = history.first_at_or_after(std::ceil(history.at(0).time.epoch_seconds / run) * run);
        expect_runs_shown(window.port_points(2), history_points(history, port3_power, from), run);
        expect_runs_shown(window.total_points(), history_points(history, total_power, from), run);
    }
}

}  // namespace
}  // namespace talvern::qt

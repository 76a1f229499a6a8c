#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "core/history/power_plot.h"
#include "core/state/link_state.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QScrollBar;

class QChart;
class QChartView;
class QGraphicsRectItem;
class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace talvern {
class PowerHistory;
}

namespace talvern::qt {

// The "Power History" window: the unit's total power against its limit and
// the power of the ports picked, over the span chosen. It follows the newest
// readings until paused; paused, the scroll bar looks back. Marks on a
// port's line show where its status changed. A stretch without readings is a
// grey band that no line crosses.
//
// The port list beside the chart is the legend of the port lines: each port
// with a sample of its line. The chart's own legend names the unit's lines and
// the marks, so every line is named at the window's size.
//
// Each line is drawn as two series: a settled part, drawn once when the time
// scale moves or the picks change, and the newest part after it, the only one
// a new sweep redraws. So a sweep costs the few newest points, not the day.
class PowerHistoryWindow : public QWidget {
public:
    explicit PowerHistoryWindow(PowerHistory& history, QWidget* parent = nullptr);
    ~PowerHistoryWindow() override;

    // The spans offered, in the order of the span box; 0 keeps everything.
    static constexpr std::array<int, 3> spanSeconds{600, 3600, 0};
    // A span is cut into about this many runs of samples; a line holds each
    // run's lowest and highest point.
    static constexpr int plotRuns = 150;

    QComboBox* span_box() const { return span_; }
    QCheckBox* pause_box() const { return pause_; }
    QListWidget* port_list() const { return ports_; }
    QScrollBar* look_back() const { return look_back_; }
    QChartView* chart_view() const { return view_; }
    // The series of a port's line, with the line's colour.
    QLineSeries* port_series(int port) const { return lines_[static_cast<std::size_t>(port) + 2].settled; }
    QScatterSeries* mark_series(int state) const { return marks_[static_cast<std::size_t>(state)]; }
    // The points a line shows, the settled part and the newest joined.
    QList<QPointF> total_points() const { return points_of(0); }
    QList<QPointF> limit_points() const { return points_of(1); }
    QList<QPointF> port_points(int port) const { return points_of(static_cast<std::size_t>(port) + 2); }
    // The length of a run of samples in the span shown, in seconds.
    double run_seconds() const { return layout_.run_seconds; }
    // The stretches without readings in the span shown, oldest first.
    const std::vector<PlotGap>& gaps() const { return gaps_; }

    // Draws the span from the history as it is now.
    void refresh();

private:
    struct Line {
        QLineSeries* settled = nullptr;
        QLineSeries* newest = nullptr;
    };
    // What the settled parts were drawn for; when it changes they are drawn again.
    struct Layout {
        int span = -1;
        std::uint32_t picked = 0;
        bool paused = false;
        double run_seconds = 0;
        double line_start = 0;
        double axis_start = 0;
        double axis_end = 0;
        bool operator==(const Layout&) const = default;
    };

    void build_chart();
    void pause_changed();
    bool port_picked(int port) const;
    void settle(const Layout& layout, std::size_t first, std::size_t last);
    void show_newest(std::size_t first, std::size_t last, bool settled_now);
    void show_scale(double port_top, double unit_top);
    void place_bands();
    QList<QPointF> points_of(std::size_t line) const;

    PowerHistory& history_;
    int subscription_ = 0;
    QComboBox* span_ = nullptr;
    QCheckBox* pause_ = nullptr;
    QListWidget* ports_ = nullptr;
    QScrollBar* look_back_ = nullptr;
    QChartView* view_ = nullptr;
    QChart* chart_ = nullptr;
    QDateTimeAxis* time_axis_ = nullptr;
    QValueAxis* unit_axis_ = nullptr;
    QValueAxis* port_axis_ = nullptr;
    std::array<Line, 2 + portCount> lines_{};  // total, limit, ports 1 to 24
    std::array<QScatterSeries*, 5> marks_{};   // by PortState; unknown has none
    double first_time_ = 0;                    // seconds of the oldest sample, the look-back scroll bar's zero
    double paused_end_ = 0;                    // the end of the span shown while paused

    Layout layout_;
    double settle_time_ = 0;  // the newest part starts with the run holding this time
    std::vector<StatusMark> settled_marks_;
    std::vector<StatusMark> newest_marks_;
    std::vector<PlotGap> settled_gaps_;
    std::vector<PlotGap> gaps_;
    std::vector<QGraphicsRectItem*> bands_;  // one for each gap shown; the spare ones hidden
    double settled_port_top_ = 0;
    double settled_unit_top_ = 0;
    double port_top_ = -1;  // the highest values the scales were set for
    double unit_top_ = -1;
};

}  // namespace talvern::qt

#pragma once

#include <QWidget>
#include <array>

#include "core/state/link_state.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QScrollBar;

class QChart;
class QChartView;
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
// port's line show where its status changed.
class PowerHistoryWindow : public QWidget {
public:
    explicit PowerHistoryWindow(PowerHistory& history, QWidget* parent = nullptr);
    ~PowerHistoryWindow() override;

    // The spans offered, in the order of the span box; 0 keeps everything.
    static constexpr std::array<int, 3> spanSeconds{600, 3600, 0};
    // A line holds at most about twice this many points.
    static constexpr int plotBuckets = 150;

    QComboBox* span_box() const { return span_; }
    QCheckBox* pause_box() const { return pause_; }
    QListWidget* port_list() const { return ports_; }
    QScrollBar* look_back() const { return look_back_; }
    QChartView* chart_view() const { return view_; }
    QLineSeries* total_series() const { return total_; }
    QLineSeries* limit_series() const { return limit_; }
    QLineSeries* port_series(int port) const { return port_lines_[static_cast<std::size_t>(port)]; }
    QScatterSeries* mark_series(int state) const { return marks_[static_cast<std::size_t>(state)]; }

    // Draws the span from the history as it is now.
    void refresh();

private:
    void build_chart();
    void pause_changed();
    bool port_picked(int port) const;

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
    QLineSeries* total_ = nullptr;
    QLineSeries* limit_ = nullptr;
    std::array<QLineSeries*, portCount> port_lines_{};
    std::array<QScatterSeries*, 5> marks_{};  // by PortState; unknown has none
    double first_time_ = 0;                   // seconds of the oldest sample, the look-back scroll bar's zero
    double paused_end_ = 0;                   // the end of the span shown while paused
};

}  // namespace talvern::qt

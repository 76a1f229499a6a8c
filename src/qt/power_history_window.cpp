/*
 * Draws the power history as a chart: total power and the limit on a left watt scale, each picked
 * port's power on a right scale, status marks as scatter series, and grey bands over stretches
 * without readings. refresh builds a Layout from the span box, the pause box, the look-back bar
 * and the port picks, and compares it with the last one. When it differs, settle redraws the
 * settled series up to the run of the newest sample shown; show_newest then redraws only the
 * newest series from that run on. The history's subscription calls refresh on each sample while
 * the window is visible and not paused. Scale tops and gap bands come from both parts joined.
 */
#include "qt/power_history_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGraphicsRectItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/history/power_history.h"
#include "core/history/power_plot.h"

namespace talvern::qt {

namespace {

// The date-time axis works in milliseconds since the epoch, so each sample's seconds are scaled by
// 1000.
QList<QPointF> chart_points(const std::vector<PlotPoint>& points) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const PlotPoint& p : points) list.append(QPointF(p.time * 1000.0, p.value));
    return list;
}

// Twenty-four colours told apart by hue, then by brightness.
QColor port_colour(int port) {
    // Indices 0 to 11 take hues 0 to 330 in steps of 30; 12 to 23 repeat them, shifted by 15 and
    // duller. For example, index 13 gets hue 30 + 15 = 45 at saturation 160, value 140.
    const int hue = (port % 12) * 30;
    return port < 12 ? QColor::fromHsv(hue, 230, 200) : QColor::fromHsv((hue + 15) % 360, 160, 140);
}

struct MarkStyle {
    PortState state;
    const char* name;
    QColor colour;
};

// Each style becomes one scatter series, whose legend entry shows the name and colour given here;
// marks_ holds it at the state's value.
const std::array<MarkStyle, 4> markStyles{{
    {PortState::detecting, "Detecting", QColor(230, 190, 0)},
    {PortState::connected, "Connected", QColor(0, 170, 0)},
    {PortState::disabled, "Disabled", QColor(220, 0, 0)},
    {PortState::error, "Error", QColor(90, 0, 90)},
}};

// Lines a pixel or two wide whatever the scale: the painter draws these
// without building an outline of every segment.
QPen line_pen(const QColor& colour, int width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, width, style);
    pen.setCosmetic(true);
    return pen;
}

// A port's entry in the port list shows a piece of its line.
QIcon line_sample(const QColor& colour) {
    QPixmap sample(18, 10);
    sample.fill(Qt::transparent);
    QPainter painter(&sample);
    painter.fillRect(QRect(0, 4, 18, 2), colour);
    return QIcon(sample);
}

// The band over a stretch without readings: the plot's background a shade darker.
const QColor gapColour(232, 232, 232);

// A scale's top: a little above the highest value, never below `floor`.
double axis_top(double highest, double floor) { return std::max(floor, std::ceil(highest * 1.1)); }

// Starts from the top passed in, so the settled and newest parts fold into one running maximum.
double highest_value(const QList<QPointF>& points, double start) {
    for (const QPointF& p : points) start = std::max(start, p.y());
    return start;
}

const std::vector<PlotPoint>& line_of(const PlotLines& lines, std::size_t l) {
    if (l == 0) return lines.total;
    if (l == 1) return lines.limit;
    return lines.ports[l - 2];
}

}  // namespace

PowerHistoryWindow::PowerHistoryWindow(PowerHistory& history, QWidget* parent)
    : QWidget(parent, Qt::Window), history_(history) {
    setWindowTitle(QStringLiteral("Power History"));
    span_ = new QComboBox(this);
    span_->addItems({QStringLiteral("10 minutes"), QStringLiteral("1 hour"), QStringLiteral("Everything kept")});
    span_->setAccessibleName(QStringLiteral("Time span"));
    pause_ = new QCheckBox(QStringLiteral("Pause"), this);
    look_back_ = new QScrollBar(Qt::Horizontal, this);
    look_back_->setAccessibleName(QStringLiteral("Look back"));
    // The bar only moves while paused; pause_changed turns it on and off.
    look_back_->setEnabled(false);
    ports_ = new QListWidget(this);
    ports_->setAccessibleName(QStringLiteral("Ports shown"));
    for (int port = 0; port < portCount; ++port) {
        auto* item = new QListWidgetItem(QStringLiteral("Port %1").arg(port + 1), ports_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Every port starts checked, so the first Layout has all twenty-four bits of picked set.
        item->setCheckState(Qt::Checked);
        item->setForeground(port_colour(port));
        item->setIcon(line_sample(port_colour(port)));
    }
    auto* all = new QPushButton(QStringLiteral("All Ports"), this);
    auto* none = new QPushButton(QStringLiteral("No Ports"), this);
    // The chart and its view must exist before the layout below adds view_.
    build_chart();

    auto* controls = new QHBoxLayout;
    auto* span_label = new QLabel(QStringLiteral("Show the last"), this);
    span_label->setBuddy(span_);
    controls->addWidget(span_label);
    controls->addWidget(span_);
    controls->addWidget(pause_);
    controls->addStretch();
    auto* plot = new QVBoxLayout;
    plot->addLayout(controls);
    plot->addWidget(view_, 1);
    plot->addWidget(look_back_);
    auto* side = new QGridLayout;
    side->addWidget(ports_, 0, 0, 1, 2);
    side->addWidget(all, 1, 0);
    side->addWidget(none, 1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(plot, 1);
    layout->addLayout(side);
    // The list is fixed to its widest item plus 40 pixels, so the plot takes the rest of the
    // window's width.
    ports_->setFixedWidth(ports_->sizeHintForColumn(0) + 40);
    resize(1000, 560);

    connect(span_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(pause_, &QCheckBox::toggled, this, [this] { pause_changed(); });
    // The bar's value is seconds after the oldest sample, so the paused end is first_time_ plus
    // that value.
    connect(look_back_, &QScrollBar::valueChanged, this, [this](int value) {
        paused_end_ = first_time_ + value;
        refresh();
    });
    connect(ports_, &QListWidget::itemChanged, this, [this] { refresh(); });
    auto pick_all = [this](Qt::CheckState state) {
        // With the list's signals blocked, the twenty-four check changes do not each call refresh
        // through itemChanged; one refresh follows them.
        const QSignalBlocker quiet(ports_);
        for (int i = 0; i < ports_->count(); ++i) ports_->item(i)->setCheckState(state);
        refresh();
    };
    connect(all, &QPushButton::clicked, this, [pick_all] { pick_all(Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [pick_all] { pick_all(Qt::Unchecked); });
    // The id is kept for the destructor's unsubscribe. While hidden or paused, new samples draw
    // nothing until the span, picks, pause or bar change.
    subscription_ = history_.subscribe([this](const PowerSample&) {
        if (isVisible() && !pause_->isChecked()) refresh();
    });
    // With an empty history refresh returns at once, and the chart stays empty.
    refresh();
}

PowerHistoryWindow::~PowerHistoryWindow() { history_.unsubscribe(subscription_); }

void PowerHistoryWindow::build_chart() {
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignRight);
    QFont legend_font = chart_->legend()->font();
    legend_font.setPointSizeF(legend_font.pointSizeF() * 0.85);
    chart_->legend()->setFont(legend_font);
    time_axis_ = new QDateTimeAxis;
    time_axis_->setTitleText(QStringLiteral("Time"));
    unit_axis_ = new QValueAxis;
    unit_axis_->setTitleText(QStringLiteral("Unit (W)"));
    unit_axis_->setLabelFormat(QStringLiteral("%.0f"));
    port_axis_ = new QValueAxis;
    port_axis_->setTitleText(QStringLiteral("Port (W)"));
    port_axis_->setLabelFormat(QStringLiteral("%.1f"));
    chart_->addAxis(time_axis_, Qt::AlignBottom);
    chart_->addAxis(unit_axis_, Qt::AlignLeft);
    chart_->addAxis(port_axis_, Qt::AlignRight);
    auto add = [this](QXYSeries* series, QValueAxis* axis) {
        chart_->addSeries(series);
        series->attachAxis(time_axis_);
        series->attachAxis(axis);
    };
    // Both series of a line share name and pen, so they read as one line. The newest part's legend
    // marker is always hidden, and port lines hide both, so the legend keeps only the two unit
    // lines and the four mark names.
    auto add_line = [&](std::size_t l, const QString& name, const QPen& pen, QValueAxis* axis) {
        Line& line = lines_[l];
        line.settled = new QLineSeries;
        line.newest = new QLineSeries;
        for (QLineSeries* series : {line.settled, line.newest}) {
            series->setName(name);
            series->setPen(pen);
            add(series, axis);
        }
        for (QLegendMarker* marker : chart_->legend()->markers(line.newest)) marker->setVisible(false);
        // The port list names the port lines.
        if (l >= 2)
            for (QLegendMarker* marker : chart_->legend()->markers(line.settled)) marker->setVisible(false);
    };
    add_line(0, QStringLiteral("Total Power"), line_pen(Qt::black, 2), unit_axis_);
    add_line(1, QStringLiteral("Power Limit"), line_pen(Qt::red, 1, Qt::DashLine), unit_axis_);
    for (int port = 0; port < portCount; ++port) {
        add_line(static_cast<std::size_t>(port) + 2, QStringLiteral("Port %1").arg(port + 1),
                 line_pen(port_colour(port), 1), port_axis_);
    }
    for (const MarkStyle& style : markStyles) {
        auto* marks = new QScatterSeries;
        marks->setName(QString::fromLatin1(style.name));
        marks->setColor(style.colour);
        marks->setBorderColor(style.colour.darker());
        marks->setMarkerSize(7);
        add(marks, port_axis_);
        marks_[static_cast<std::size_t>(style.state)] = marks;
    }
    view_ = new QChartView(chart_, this);
    view_->setAccessibleName(QStringLiteral("Power chart"));
    // The bands are placed in chart coordinates, so they are placed again whenever the plot area
    // moves or is resized.
    connect(chart_, &QChart::plotAreaChanged, this, [this] { place_bands(); });
}

bool PowerHistoryWindow::port_picked(int port) const { return ports_->item(port)->checkState() == Qt::Checked; }

void PowerHistoryWindow::pause_changed() {
    const bool paused = pause_->isChecked();
    look_back_->setEnabled(paused);
    // Pausing freezes the end at the newest sample's time. With an empty history paused_end_ keeps
    // its old value, which refresh clamps into range.
    if (paused && history_.size() > 0) paused_end_ = history_.at(history_.size() - 1).time.epoch_seconds;
    refresh();
}

void PowerHistoryWindow::refresh() {
    const std::size_t count = history_.size();
    // Nothing is drawn and first_time_ is not updated until the history holds a sample.
    if (count == 0) return;
    // currentIndex is -1 when the box has no current item; max turns that into the first span.
    const auto span_index = static_cast<std::size_t>(std::max(span_->currentIndex(), 0));
    const int span = spanSeconds[span_index];
    const bool paused = pause_->isChecked();
    first_time_ = history_.at(0).time.epoch_seconds;
    const double newest = history_.at(count - 1).time.epoch_seconds;
    // earliest_end is the lowest end the bar allows: one span after the oldest sample, or the
    // newest time if the history is shorter. With span 0 it is the newest, so the bar cannot move.
    const double earliest_end = span > 0 ? std::min(newest, first_time_ + span) : newest;
    const double end = paused ? std::clamp(paused_end_, first_time_, newest) : newest;
    {
        // Blocking the bar keeps setRange and setValue from firing valueChanged, which would call
        // refresh again and overwrite paused_end_.
        const QSignalBlocker quiet(look_back_);
        // Taking the lower of earliest_end and end keeps the present end inside the range. For
        // example, oldest 1000, newest 5000 and span 600 give a range of 600 to 4000.
        look_back_->setRange(static_cast<int>(std::min(earliest_end, end) - first_time_),
                             static_cast<int>(newest - first_time_));
        // Everything kept has a span of 0, so a page is at least 60 seconds.
        look_back_->setPageStep(std::max(span, 60));
        look_back_->setValue(static_cast<int>(end - first_time_));
    }

    Layout layout{static_cast<int>(span_index), 0, paused};
    for (int port = 0; port < portCount; ++port)
        if (port_picked(port)) layout.picked |= 1U << port;
    // A 600 s span gives 600 / 150 = 4 s runs. With everything kept, run_seconds_for derives the
    // run from the history's length.
    layout.run_seconds =
        span > 0 ? static_cast<double>(span) / plotRuns : run_seconds_for(newest - first_time_, plotRuns);
    if (paused) {
        layout.axis_end = end;
        layout.axis_start = span > 0 ? end - span : first_time_;
    } else {
        // Following live, the time scale moves on in tenths of the span, not
        // at every sweep, so most sweeps only add to the newest part.
        const double step = layout.run_seconds * plotRuns / 10;
        // step is a tenth of the span. For 600 s it is 60, so an end of 12345 puts the axis at
        // 11760 to 12360.
        layout.axis_end = std::ceil(end / step) * step;
        layout.axis_start = span > 0 ? layout.axis_end - span : std::floor(first_time_ / step) * step;
    }
    // Lines never start before the oldest sample, even when the axis does.
    layout.line_start = std::max(layout.axis_start, first_time_);
    // A full history loses its oldest sample at every sweep: the lines start
    // with the first whole run, which stays as it is until those losses reach it.
    if (count == history_.capacity()) {
        // Rounding up to a run boundary: with 4 s runs, 1001.5 becomes 1004.
        layout.line_start = std::ceil(layout.line_start / layout.run_seconds) * layout.run_seconds;
    }
    const std::size_t first = history_.first_at_or_after(layout.line_start);
    // Searching just above end makes last the index past the final sample at or before end, so
    // last is exclusive.
    const std::size_t last = history_.first_at_or_after(std::nextafter(end, end + 1));
    // Any change of field, including the axis moving on by a step, redraws the settled parts.
    const bool settling = !(layout == layout_);
    if (settling) settle(layout, first, last);
    show_newest(first, last, settling);
}

void PowerHistoryWindow::settle(const Layout& layout, std::size_t first, std::size_t last) {
    layout_ = layout;
    // The run of the newest sample shown, and what follows it, is the newest part.
    settle_time_ = last > first
                       ? std::floor(history_.at(last - 1).time.epoch_seconds / layout.run_seconds) * layout.run_seconds
                       : layout.line_start;
    // max keeps the settled end from falling before first.
    const std::size_t settled_end = std::max(first, history_.first_at_or_after(settle_time_));
    const PlotLines lines = plot_lines(history_, first, settled_end, layout.run_seconds, layout.picked);
    settled_marks_ = lines.marks;
    settled_gaps_ = plot_gaps(history_, first, settled_end, layout.run_seconds);
    settled_unit_top_ = 0;
    settled_port_top_ = 0;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        QLineSeries* settled = lines_[l].settled;
        const bool shown = l < 2 || ((layout.picked >> (l - 2)) & 1U) != 0;
        // Visibility is only set when it changes.
        if (settled->isVisible() != shown) settled->setVisible(shown);
        const QList<QPointF> points = chart_points(line_of(lines, l));
        double& top = l < 2 ? settled_unit_top_ : settled_port_top_;
        top = highest_value(points, top);
        // A hidden line that still holds points is replaced as well; a hidden, empty one is left
        // alone.
        if (shown || settled->count() > 0) settled->replace(points);
    }
    const int span = spanSeconds[static_cast<std::size_t>(layout.span)];
    // Spans up to an hour show times with seconds; longer spans and everything kept show day and
    // month.
    time_axis_->setFormat(span > 0 && span <= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("dd.MM. hh:mm"));
    // The end is kept at least a second after the start, so the range is never empty.
    time_axis_->setRange(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(layout.axis_start * 1000.0)),
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::max(layout.axis_end, layout.axis_start + 1) * 1000.0)));
}

void PowerHistoryWindow::show_newest(std::size_t first, std::size_t last, bool settled_now) {
    // from is the first sample of the run holding settle_time_, never before first.
    const std::size_t from = std::max(first, history_.first_at_or_after(settle_time_));
    PlotLines lines = plot_lines(history_, from, last, layout_.run_seconds, layout_.picked);
    double unit_top = settled_unit_top_;
    double port_top = settled_port_top_;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const Line& line = lines_[l];
        const bool shown = l < 2 || ((layout_.picked >> (l - 2)) & 1U) != 0;
        // An unpicked port's newest part is emptied, so no trace of it stays on the chart.
        if (!shown) {
            if (line.newest->count() > 0) line.newest->clear();
            continue;
        }
        QList<QPointF> points;
        // The newest part goes on from the settled part's last point.
        if (line.settled->count() > 0) points.append(line.settled->at(line.settled->count() - 1));
        points.append(chart_points(line_of(lines, l)));
        double& top = l < 2 ? unit_top : port_top;
        // Each scale's top folds the settled top with the newest points, so the scale covers both
        // parts.
        top = highest_value(points, top);
        line.newest->replace(points);
    }
    // Marks are rebuilt only when settle just ran or the newest marks changed, so most sweeps
    // leave the scatter series untouched.
    if (settled_now || lines.marks != newest_marks_) {
        newest_marks_ = std::move(lines.marks);
        // Indexed by state value; a state with no entry in markStyles is gathered here but has no
        // series to show it.
        std::array<QList<QPointF>, 5> marks;
        for (const std::vector<StatusMark>* part : {&settled_marks_, &newest_marks_}) {
            for (const StatusMark& mark : *part) {
                marks[static_cast<std::size_t>(mark.state)].append(QPointF(mark.at.time * 1000.0, mark.at.value));
            }
        }
        for (const MarkStyle& style : markStyles) {
            const auto state = static_cast<std::size_t>(style.state);
            marks_[state]->replace(marks[state]);
        }
    }
    show_scale(port_top, unit_top);
    // The gaps from the settled part's last sample on.
    gaps_ = settled_gaps_;
    const std::vector<PlotGap> newest_gaps =
        plot_gaps(history_, from > first ? from - 1 : from, last, layout_.run_seconds);
    gaps_.insert(gaps_.end(), newest_gaps.begin(), newest_gaps.end());
    place_bands();
}

// Each gap gets a band over the plot from the sample before it to the sample
// after it, above the lines, so the line that joins the two is not seen.
void PowerHistoryWindow::place_bands() {
    const QRectF plot = chart_->plotArea();
    auto x_of = [this](double seconds) {
        // Every series shares the time axis, so mapping through the total line's settled series
        // gives the x of any time; y plays no part.
        return chart_->mapToPosition(QPointF(seconds * 1000.0, 0), lines_[0].settled).x();
    };
    std::size_t shown = 0;
    for (const PlotGap& gap : gaps_) {
        // The band stops a pixel inside each bounding sample and is clipped to the plot area. A
        // gap off the plot, or too narrow to leave room, gets no band.
        const double left = std::max(plot.left(), x_of(gap.from) + 1);
        const double right = std::min(plot.right(), x_of(gap.to) - 1);
        if (right <= left) continue;
        // Bands are reused, and one is created only when more gaps are shown than ever before; the
        // rest are hidden below.
        if (shown == bands_.size()) {
            auto* band = new QGraphicsRectItem(chart_);
            band->setPen(Qt::NoPen);
            band->setBrush(gapColour);
            // Just below the legend: above the lines, so they are covered, but under the legend.
            band->setZValue(chart_->legend()->zValue() - 0.5);
            band->setToolTip(QStringLiteral("No readings"));
            bands_.push_back(band);
        }
        bands_[shown]->setRect(QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom())));
        bands_[shown]->show();
        ++shown;
    }
    for (; shown < bands_.size(); ++shown) bands_[shown]->hide();
}

// The scales are set again only when their tops change, so a sweep that
// stays within them moves no settled line.
void PowerHistoryWindow::show_scale(double port_top, double unit_top) {
    // For example, a highest unit value of 37.2 gives ceil(40.92) = 41, and anything up to about 9
    // gives the floor of 10. unit_top_ stores this value before applyNiceNumbers widens the range,
    // so the next comparison is against the same number. The starting -1 makes the first call set
    // both scales.
    const double unit = axis_top(unit_top, 10);
    if (unit != unit_top_) {
        unit_top_ = unit;
        unit_axis_->setRange(0, unit);
        unit_axis_->applyNiceNumbers();
    }
    const double port = axis_top(port_top, 1);
    if (port != port_top_) {
        port_top_ = port;
        port_axis_->setRange(0, port);
        port_axis_->applyNiceNumbers();
    }
}

QList<QPointF> PowerHistoryWindow::points_of(std::size_t line) const {
    QList<QPointF> points = lines_[line].settled->points();
    const QList<QPointF> newest = lines_[line].newest->points();
    // The newest part begins with a copy of the settled part's last point, so mid(1) drops it when
    // the settled part has points.
    points.append(points.isEmpty() ? newest : newest.mid(1));
    return points;
}

}  // namespace talvern::qt

#include "qt/power_history_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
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

QList<QPointF> chart_points(const std::vector<PlotPoint>& points) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const PlotPoint& p : points) list.append(QPointF(p.time * 1000.0, p.value));
    return list;
}

// Twenty-four colours told apart by hue, then by brightness.
QColor port_colour(int port) {
    const int hue = (port % 12) * 30;
    return port < 12 ? QColor::fromHsv(hue, 230, 200) : QColor::fromHsv((hue + 15) % 360, 160, 140);
}

struct MarkStyle {
    PortState state;
    const char* name;
    QColor colour;
};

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

// A scale's top: a little above the highest value, never below `floor`.
double axis_top(double highest, double floor) { return std::max(floor, std::ceil(highest * 1.1)); }

double highest_value(const QList<QPointF>& points, double start) {
    for (const QPointF& p : points) start = std::max(start, p.y());
    return start;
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
    look_back_->setEnabled(false);
    ports_ = new QListWidget(this);
    ports_->setAccessibleName(QStringLiteral("Ports shown"));
    for (int port = 0; port < portCount; ++port) {
        auto* item = new QListWidgetItem(QStringLiteral("Port %1").arg(port + 1), ports_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
        item->setForeground(port_colour(port));
    }
    auto* all = new QPushButton(QStringLiteral("All Ports"), this);
    auto* none = new QPushButton(QStringLiteral("No Ports"), this);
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
    ports_->setFixedWidth(ports_->sizeHintForColumn(0) + 40);
    resize(1000, 560);

    connect(span_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(pause_, &QCheckBox::toggled, this, [this] { pause_changed(); });
    connect(look_back_, &QScrollBar::valueChanged, this, [this](int value) {
        paused_end_ = first_time_ + value;
        refresh();
    });
    connect(ports_, &QListWidget::itemChanged, this, [this] { refresh(); });
    auto pick_all = [this](Qt::CheckState state) {
        const QSignalBlocker quiet(ports_);
        for (int i = 0; i < ports_->count(); ++i) ports_->item(i)->setCheckState(state);
        refresh();
    };
    connect(all, &QPushButton::clicked, this, [pick_all] { pick_all(Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [pick_all] { pick_all(Qt::Unchecked); });
    subscription_ = history_.subscribe([this](const PowerSample&) {
        if (isVisible() && !pause_->isChecked()) refresh();
    });
    refresh();
}

PowerHistoryWindow::~PowerHistoryWindow() { history_.unsubscribe(subscription_); }

void PowerHistoryWindow::build_chart() {
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignRight);
    QFont legend_font = chart_->legend()->font();
    legend_font.setPointSizeF(legend_font.pointSizeF() * 0.85);  // thirty entries fit beside the plot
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
    total_ = new QLineSeries;
    total_->setName(QStringLiteral("Total Power"));
    total_->setPen(line_pen(Qt::black, 2));
    add(total_, unit_axis_);
    limit_ = new QLineSeries;
    limit_->setName(QStringLiteral("Power Limit"));
    limit_->setPen(line_pen(Qt::red, 1, Qt::DashLine));
    add(limit_, unit_axis_);
    for (int port = 0; port < portCount; ++port) {
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("Port %1").arg(port + 1));
        line->setPen(line_pen(port_colour(port), 1));
        add(line, port_axis_);
        port_lines_[static_cast<std::size_t>(port)] = line;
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
}

bool PowerHistoryWindow::port_picked(int port) const { return ports_->item(port)->checkState() == Qt::Checked; }

void PowerHistoryWindow::pause_changed() {
    const bool paused = pause_->isChecked();
    look_back_->setEnabled(paused);
    if (paused && history_.size() > 0) paused_end_ = history_.at(history_.size() - 1).time.epoch_seconds;
    refresh();
}

void PowerHistoryWindow::refresh() {
    const std::size_t count = history_.size();
    if (count == 0) return;
    const int span = spanSeconds[static_cast<std::size_t>(std::max(span_->currentIndex(), 0))];
    first_time_ = history_.at(0).time.epoch_seconds;
    const double newest = history_.at(count - 1).time.epoch_seconds;
    const double earliest_end = span > 0 ? std::min(newest, first_time_ + span) : newest;
    const double end = pause_->isChecked() ? std::clamp(paused_end_, first_time_, newest) : newest;
    // Following live, the time scale moves on in steps of a tenth of the span,
    // not at every sweep, so most sweeps only add to the lines.
    const double step = span > 0 ? span / 10.0 : 0;
    const double axis_end = pause_->isChecked() || step == 0 ? end : std::ceil(end / step) * step;
    const double axis_start = span > 0 ? axis_end - span : first_time_;
    {
        const QSignalBlocker quiet(look_back_);
        look_back_->setRange(static_cast<int>(std::min(earliest_end, end) - first_time_),
                             static_cast<int>(newest - first_time_));
        look_back_->setPageStep(std::max(span, 60));
        look_back_->setValue(static_cast<int>(end - first_time_));
    }
    const double start = span > 0 ? end - span : first_time_;
    const std::size_t first = history_.first_at_or_after(start);
    const std::size_t last = history_.first_at_or_after(std::nextafter(end, end + 1));

    std::uint32_t picked = 0;
    for (int port = 0; port < portCount; ++port)
        if (port_picked(port)) picked |= 1U << port;
    const PlotLines lines = plot_lines(history_, first, last, plotBuckets, picked);
    const QList<QPointF> total = chart_points(lines.total);
    const QList<QPointF> limit = chart_points(lines.limit);
    total_->replace(total);
    limit_->replace(limit);
    double port_top = 0;
    for (int port = 0; port < portCount; ++port) {
        QLineSeries* line = port_lines_[static_cast<std::size_t>(port)];
        const bool shown = (picked >> port) & 1U;
        if (line->isVisible() != shown) {
            line->setVisible(shown);
            for (QLegendMarker* marker : chart_->legend()->markers(line)) marker->setVisible(shown);
        }
        const QList<QPointF> points = chart_points(lines.ports[static_cast<std::size_t>(port)]);
        port_top = highest_value(points, port_top);
        if (shown || line->count() > 0) line->replace(points);
    }
    std::array<QList<QPointF>, 5> marks;
    for (const StatusMark& mark : lines.marks) {
        marks[static_cast<std::size_t>(mark.state)].append(QPointF(mark.at.time * 1000.0, mark.at.value));
    }
    for (const MarkStyle& style : markStyles) {
        const auto state = static_cast<std::size_t>(style.state);
        marks_[state]->replace(marks[state]);
    }
    time_axis_->setFormat(span > 0 && span <= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("dd.MM. hh:mm"));
    time_axis_->setRange(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(axis_start * 1000.0)),
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::max(axis_end, axis_start + 1) * 1000.0)));
    unit_axis_->setRange(0, axis_top(highest_value(limit, highest_value(total, 0)), 10));
    unit_axis_->applyNiceNumbers();
    port_axis_->setRange(0, axis_top(port_top, 1));
    port_axis_->applyNiceNumbers();
}

}  // namespace talvern::qt

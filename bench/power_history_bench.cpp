// The cost of one new sweep in the Power History window: adding a sample to
// a full day's history (the history's bound), the window refreshing its
// lines from it, and the window repainting what changed, with all 24 ports
// shown. The floor is redrawing the whole chart with nothing new.
//
//   power_history_bench [ROUNDS]      (runs on the offscreen platform)
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QtCharts/QChartView>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "core/history/power_history.h"
#include "qt/power_history_window.h"

namespace {

using namespace talvern;

// Port p's reading at sample i: a draw that wanders, and a port that
// flaps between detecting and connected now and then.
void set_reading(PowerReading& reading, std::size_t i) {
    reading.limit_w = 370;
    unsigned total = 0;
    for (int p = 0; p < portCount; ++p) {
        PortReading& port = reading.ports[static_cast<std::size_t>(p)];
        const double wave = std::sin(static_cast<double>(i) / (50.0 + p) + p);
        const bool flapping = p == 7 && (i / 300) % 2 == 1;
        port.mode = flapping ? 2 : 8;
        port.power_mw = flapping ? 0 : static_cast<std::uint16_t>(4000 + 100 * p + 2500 * wave);
        port.voltage_dv = flapping ? 0 : 480;
        port.current_ma = static_cast<std::uint16_t>(port.power_mw / 48);
        total += port.power_mw;
    }
    reading.total_dw = static_cast<std::uint16_t>(total / 100);
}

// Milliseconds of the steady clock, and of this thread's CPU time (what the
// work costs whatever else the machine is doing).
double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Notes the share of the chart each paint of it covers.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* viewport) : viewport_(viewport) { viewport->installEventFilter(this); }
    double take() { return std::exchange(share_, 0.0); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            double area = 0;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) area += rect.width() * rect.height();
            share_ += area / (viewport_->width() * viewport_->height());
        }
        return false;
    }

private:
    QWidget* viewport_;
    double share_ = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    QApplication app(argc, argv);

    PowerHistory history;
    const double start = 1797249600.0;
    std::size_t next = 0;
    auto add_sweep = [&] {
        set_reading(history.current(), next);
        history.add({start + 2.0 * static_cast<double>(next), 3600});
        ++next;
    };
    while (history.size() < history.capacity()) add_sweep();

    qt::PowerHistoryWindow window(history);
    window.resize(1000, 560);
    window.show();
    QCoreApplication::processEvents();

    std::printf("Full history: %zu samples, %.1f h at 2 s; window 1000 x 560, 24 ports shown; %d rounds\n\n",
                history.size(), static_cast<double>(history.size()) * 2 / 3600, rounds);
    PaintWatch watch(window.chart_view()->viewport());
    std::printf(
        "| Span | Add + refresh, CPU median | Add + refresh + repaint, CPU median / p90 | The same in wall time, "
        "median "
        "| Share of the chart repainted, median | Whole chart redrawn (floor), CPU median | Ratio |\n"
        "| --- | --- | --- | --- | --- | --- | --- |\n");
    const char* names[] = {"10 minutes", "1 hour", "Everything kept"};
    for (int span = 0; span < 3; ++span) {
        window.span_box()->setCurrentIndex(span);
        QCoreApplication::processEvents();
        watch.take();
        std::vector<double> refresh, total, total_wall, share, redraw;
        for (int r = 0; r < rounds; ++r) {
            const double wall0 = wall_ms(), cpu0 = cpu_ms();
            add_sweep();  // the window refreshes as the history tells it
            refresh.push_back(cpu_ms() - cpu0);
            QCoreApplication::processEvents();  // and repaints what changed
            total.push_back(cpu_ms() - cpu0);
            total_wall.push_back(wall_ms() - wall0);
            share.push_back(watch.take());
            const double cpu1 = cpu_ms();
            const QPixmap whole = window.chart_view()->grab();
            redraw.push_back(cpu_ms() - cpu1);
        }
        std::printf("| %s | %.2f ms | %.2f / %.2f ms | %.2f ms | %.0f %% | %.2f ms | %.2f |\n", names[span],
                    median(refresh), median(total), percentile(total, 0.9), median(total_wall), 100 * median(share),
                    median(redraw), median(total) / median(redraw));
    }
    return 0;
}

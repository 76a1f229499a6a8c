// The least a Qt program pays to be woken as often as the linked console:
// Qt's own event loop, as talvern-gui runs it, woken by a precise timer and
// doing nothing else. Run beside the console, it shows what the machine
// charges for a wake-up at that moment, which moves the console's CPU more
// than anything the console does.
//
//   wake_floor INTERVAL_MS SECONDS
//
// Prints the share of one core its thread used over SECONDS.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || std::atoi(argv[1]) < 1 || std::atoi(argv[2]) < 1) {
        std::fputs("usage: wake_floor INTERVAL_MS SECONDS\n", stderr);
        return 2;
    }
    const int interval_ms = std::atoi(argv[1]);
    const int seconds = std::atoi(argv[2]);
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    const double start = cpu_seconds();
    QTimer::singleShot(seconds * 1000, [&] {
        const double used = cpu_seconds() - start;
        std::printf("%.2f %.1f\n", 100 * used / seconds, 1e6 * used / (seconds * 1000.0 / interval_ms));
        QCoreApplication::quit();
    });
    wake.start(interval_ms);
    return QCoreApplication::exec();
}

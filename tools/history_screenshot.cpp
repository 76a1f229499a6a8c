// Pictures of the Power History window for the guide: the console polls a
// simulated hub for an hour in virtual time (a camera whose draw climbs at each restart, a
// port switched off and on, a device that keeps dropping out), then the
// window is shown and captured twice: every port over the hour, and two
// ports over the last ten minutes.
//
//   history_screenshot OUT_FOLDER     (tools/history_screenshot.sh runs it under Xvfb)
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "core/app/startup.h"
#include "core/app/wiring.h"
#include "core/console/console.h"
#include "qt/power_history_window.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_screenshot OUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    QApplication app(argc, argv);
    using namespace talvern;
    constexpr sim::VirtualEventLoop::Micros minute = 60'000'000;

    sim::VirtualPlatform rig;
    Console console(rig.platform());
    wire_console(console);
    sim::VirtualHub hub(rig.loop, rig.serial, 1);
    sim::HubModel& model = hub.model();
    const int classes[] = {3, 2, 3, 1, 4, 3, 2, 0, 3, 1, 2, 3};
    for (int p = 0; p < 12; ++p) {
        model.attach_device(p, {.pd_class = classes[p], .draw_mw = static_cast<std::uint16_t>(2500 + 900 * p % 9000)});
    }
    rig.host.on_modal("SelectLink", [&console] {
        console.select_link.PortCombo1.choose(0);
        console.select_link.OKButton.click();
    });
    load_main_window(console);
    for (int m = 0; m < 60; ++m) {
        // Port 1's camera draws more after each of its restarts, port 4 is
        // off from minute 20 to 35, and port 9's device drops out every few minutes.
        if (m % 15 == 5) model.attach_device(0, {.pd_class = 3, .draw_mw = static_cast<std::uint16_t>(6000 + 80 * m)});
        if (m == 20) model.set_port_enabled(3, false);
        if (m == 35) model.set_port_enabled(3, true);
        if (m % 7 == 3) model.detach_device(8);
        if (m % 7 == 4) model.attach_device(8, {.pd_class = 3, .draw_mw = 11000});
        rig.loop.run_for(minute);
    }

    qt::PowerHistoryWindow window(console.history);
    window.resize(1150, 760);
    window.span_box()->setCurrentIndex(1);
    window.show();
    auto capture = [&](const std::string& name) {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        const std::string path = out + "/" + name;
        if (!window.grab().save(QString::fromStdString(path))) {
            std::fprintf(stderr, "history_screenshot: cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("history_screenshot: %s\n", path.c_str());
        return true;
    };
    if (!capture("screenshot-history.png")) return 1;
    for (int p = 0; p < portCount; ++p) {
        window.port_list()->item(p)->setCheckState(p == 3 || p == 8 ? Qt::Checked : Qt::Unchecked);
    }
    window.span_box()->setCurrentIndex(0);
    model.set_port_enabled(3, false);
    rig.loop.run_for(minute / 2);
    model.set_port_enabled(3, true);
    rig.loop.run_for(minute);
    return capture("screenshot-history-ports.png") ? 0 : 1;
}

#include "core/link/link_shortcut.h"

#include <memory>

#include "core/app/console.h"
#include "core/platform/event_loop.h"

namespace talvern {

namespace {

void choose_and_link(Console& console, int com_port) {
    SelectLinkForm& dialog = console.select_link;
    if (!dialog.visible()) return;
    dialog.SelectCombo1.choose(0);
    dialog.PortCombo1.choose(com_port - 1);
    dialog.OKButton.click();
}

}  // namespace

void link_when_dialog_first_shown(Console& console, int com_port) {
    auto armed = std::make_shared<bool>(true);
    Console* c = &console;
    console.select_link.add_listener([c, com_port, armed] {
        if (!*armed || !c->select_link.visible()) return;
        *armed = false;
        // Pressed from the loop, once the dialog's modal wait is running.
        auto timer = std::make_shared<EventLoop::TimerId>();
        *timer = c->loop.start_timer(1, [c, com_port, timer] {
            c->loop.stop_timer(*timer);
            choose_and_link(*c, com_port);
        });
    });
}

}  // namespace talvern

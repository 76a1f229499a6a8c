/*
 * Links to a COM port or SNMP agent chosen ahead of time, once the link dialog is showing. A
 * listener on the dialog waits until it sees the dialog visible. It then starts a 1 ms timer, so
 * the choice runs from the event loop inside the dialog's modal wait. The choice sets the dialog's
 * combos or lists and runs its linking click.
 */
#include "core/link/link_shortcut.h"

#include <functional>
#include <memory>

#include "core/console/console.h"
#include "core/link/hub_entries.h"
#include "core/link/linking.h"
#include "core/platform/event_loop.h"

namespace talvern {

namespace {

// Runs `choose` from the loop once the dialog's first modal wait is running.
void when_dialog_first_shown(Console& console, std::function<void()> choose) {
    auto armed = std::make_shared<bool>(true);
    Console* c = &console;
    console.select_link.add_listener([c, armed, choose = std::move(choose)] {
        // The shared flag makes the listener act only once; it stays attached but does nothing
        // after that.
        if (!*armed || !c->select_link.visible()) return;
        *armed = false;
        auto timer = std::make_shared<EventLoop::TimerId>();
        *timer = c->loop.start_timer(1, [c, timer, choose] {
            c->loop.stop_timer(*timer);
            // If the dialog closed before the timer fired, nothing is linked.
            if (c->select_link.visible()) choose();
        });
    });
}

}  // namespace

void choose_port_and_link(Console& console, int com_port) {
    SelectLinkForm& dialog = console.select_link;
    dialog.SelectCombo1.choose(0);
    // The combo index is the port minus one: COM3 picks entry 2.
    dialog.PortCombo1.choose(com_port - 1);
    on_linking_click(console);
}

void choose_agent_and_link(Console& console, const std::string& address) {
    SelectLinkForm& dialog = console.select_link;
    dialog.SelectCombo1.choose(1);
    dialog.LinkList1.add_item(agent_link_entry(address));
    dialog.LinkList1.set_list_index(0);
    console.main.SwitchList.add_item(agent_switch_entry(address));
    console.main.SwitchList.set_visible(true);
    on_linking_click(console);
}

void link_when_dialog_first_shown(Console& console, int com_port) {
    Console* c = &console;
    when_dialog_first_shown(console, [c, com_port] { choose_port_and_link(*c, com_port); });
}

void link_agent_when_dialog_first_shown(Console& console, const std::string& address) {
    Console* c = &console;
    when_dialog_first_shown(console, [c, address] { choose_agent_and_link(*c, address); });
}

}  // namespace talvern

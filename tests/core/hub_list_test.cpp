#include <gtest/gtest.h>

#include "core/link/hub_entries.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;

// The hub lists as the link dialog leaves them when "Linking" takes a hub
// without a probe, and the operator's first click in SwitchList after that.
struct StartUp {
    const char* what;
    LinkType type;
    std::vector<std::string> addresses;  // "COMn" or an agent's address, in list order
    int link_index;                      // LinkList1's selection: the hub linked
    int switch_index;                    // SwitchList's selection when the dialog closes
    int clicked;
    int shown;  // SwitchList's selection after the dropped click
};

void fill_lists(LinkedConsole& linked, const StartUp& start) {
    SelectLinkForm& dialog = linked.console.select_link;
    for (const std::string& address : start.addresses) {
        const auto port = com_port_from_name(address);
        dialog.LinkList1.add_item(port ? serial_link_entry(*port) : agent_link_entry(address));
        linked.form.SwitchList.add_item(port ? scanned_serial_switch_entry(*port) : agent_switch_entry(address));
    }
    dialog.LinkList1.set_list_index(start.link_index);
    linked.form.SwitchList.set_list_index(start.switch_index);
}

TEST(HubListTest, FirstClickAfterStartUpKeepsShowingTheLinkedHub) {
    const std::vector<StartUp> starts{
        {"scanned ports, none shown", LinkType::serial, {"COM3", "COM1", "COM7"}, 1, -1, 0, 1},
        {"scanned ports, one shown", LinkType::serial, {"COM3", "COM1", "COM7"}, 1, 2, 2, 1},
        {"agents", LinkType::snmp, {"127.0.0.5", "127.0.0.9"}, 1, 1, 0, 1},
    };
    for (const StartUp& start : starts) {
        SCOPED_TRACE(start.what);
        LinkedConsole linked;
        SelectLinkForm& dialog = linked.console.select_link;
        linked.rig.host.on_modal("SelectLink", [&] {
            dialog.SelectCombo1.choose(start.type == LinkType::serial ? 0 : 1);
            fill_lists(linked, start);
            linked.state.com_scan_found = true;
            dialog.OKButton.click();
        });
        load_main_window(linked.console);
        const int linked_port = linked.state.com_port;
        const std::string agent = linked.state.agent_address;

        linked.form.SwitchList.choose(start.clicked);
        EXPECT_EQ(linked.form.SwitchList.list_index(), start.shown);
        EXPECT_FALSE(linked.state.ignore_next_hub_click);
        EXPECT_EQ(linked.state.com_port, linked_port);
        EXPECT_EQ(linked.state.agent_address, agent);
        EXPECT_FALSE(linked.state.snmp.action_pending());
    }
}

}  // namespace
}  // namespace talvern

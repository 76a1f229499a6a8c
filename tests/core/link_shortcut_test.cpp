#include "core/link/link_shortcut.h"

#include <gtest/gtest.h>

#include "core/app/console.h"
#include "core/app/startup.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"

namespace talvern {
namespace {

class LinkShortcutTest : public ::testing::Test {
protected:
    sim::VirtualPlatform rig;
    Console console{rig.platform()};
    sim::VirtualHub hub{rig.loop, rig.serial, 3};
};

TEST_F(LinkShortcutTest, LinksToTheGivenPortWithoutTheOperator) {
    link_when_dialog_first_shown(console, 3);
    load_main_window(console);
    rig.loop.run_for(1'000'000);
    EXPECT_TRUE(rig.host.messages().empty());
    EXPECT_FALSE(console.select_link.visible());
    EXPECT_EQ(console.state.com_port, 3);
    EXPECT_EQ(console.state.link_mode, linkModeSerial);
    EXPECT_EQ(console.select_link.PortCombo1.text(), "COM3");
    EXPECT_EQ(console.main.SOFTWARE_VERSION.caption(), "2.3");
    EXPECT_NE(console.main.PORT_STATUS[23].caption(), "(status)");

    // Later showings of the dialog are the operator's again.
    console.select_link.show();
    rig.loop.run_for(100'000);
    EXPECT_TRUE(console.select_link.visible());
}

TEST_F(LinkShortcutTest, NoHubLeavesTheDialogOpen) {
    rig.host.on_modal("SelectLink", [this] {
        rig.loop.run_until([this] { return !rig.host.messages().empty(); }, 2'000'000);
        EXPECT_TRUE(console.select_link.visible());
        console.select_link.Command2.click();
    });
    link_when_dialog_first_shown(console, 2);
    load_main_window(console);
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "No TALVERN PoE Device!!");
    EXPECT_TRUE(console.ended());
}

}  // namespace
}  // namespace talvern

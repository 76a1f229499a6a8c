#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/link/linking.h"
#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

// "Linking" by hand on a port that will not open: the operator gets the
// probe's own message; the device and the system's reason are kept in the
// log and beside the port.
TEST(LinkProbe, APortThatCannotOpenKeepsTheMessageAndPutsTheReasonInTheLogAndBesideThePort) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {{portOpenFailed, "Permission denied"}, {portNotFound, "No such file or directory"}};
    for (const auto& c : cases) {
        sim::VirtualPlatform rig;
        testing::WiredConsole console{rig.platform()};
        SelectLinkForm& dialog = console.select_link;
        for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
        dialog.show();
        dialog.LinkList1.add_item("COM2 .....TALVERN Krv824U Device. ");
        rig.serial.refuse_open(5, c.error, c.reason);
        dialog.PortCombo1.choose(4);

        dialog.OKButton.click();

        const std::string reason = c.reason;
        ASSERT_EQ(rig.host.messages().size(), 1U) << reason;
        EXPECT_EQ(rig.host.messages()[0].text, "No TALVERN PoE Device!!");
        EXPECT_EQ(rig.host.messages()[0].title, "Talvern GUI");
        const auto& log = console.main.DebugLog.items();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find("COM5 (virtual:COM5) could not be opened: " + reason) != std::string::npos;
        })) << reason;
        EXPECT_EQ(dialog.PortPath.caption(), "virtual:COM5: " + reason);
        EXPECT_EQ(dialog.LinkList1.list_count(), 0);
        EXPECT_TRUE(dialog.visible());
        EXPECT_FALSE(rig.serial.port_open());

        dialog.PortCombo1.choose(1);  // another port: its own device again
        EXPECT_EQ(dialog.PortPath.caption(), "virtual:COM2");
    }
}

}  // namespace
}  // namespace talvern

/*
 * Tests load_main_window, the console's start-up path, on a virtual platform. Each test registers
 * a handler for a named modal form, chiefly "SelectLink", before starting. The handler inspects
 * the state while the form is up, then clicks a button to let start-up go on. The tests cover the
 * defaults before the link dialog, a refusal while a companion program's window is open, Exit in
 * the dialog for both link types, an SNMP link, scan ranges read from IPset.INI, and the Exit
 * menu.
 */
#include "core/app/startup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/console/console.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

class StartupTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    LinkState& state = console.state;
    MainForm& form = console.main;
    SelectLinkForm& dialog = console.select_link;
};

TEST_F(StartupTest, SetsDefaultsAndPreparesTheLinkDialog) {
    // The checks run inside the handler, while the dialog is modal, so they see the defaults
    // before any link is chosen. Command2 then ends the program, as the exit test shows.
    rig.host.on_modal("SelectLink", [this] {
        for (std::size_t p = 0; p < portCount; ++p) {
            EXPECT_EQ(form.PORT_SYS_MGMNT_3[p].list_index(), 2);
            EXPECT_EQ(form.PORT_SYS_MGMNT_3[p].text(), "Low");
            EXPECT_EQ(form.PORT_PWR_LMT[p].text(), "15400");
        }
        EXPECT_EQ(form.SYS_PORT_CNT.text(), "8");
        // A system read is already queued while the link is not busy.
        EXPECT_TRUE(state.serial_link.pending(Request::system_read));
        EXPECT_TRUE(state.settings_reload_pending);
        EXPECT_FALSE(state.serial_link.busy());
        EXPECT_TRUE(state.ignore_next_hub_click);
        EXPECT_EQ(state.com_port, 1);
        EXPECT_EQ(dialog.SelectCombo1.items(), (ListItems{"USB/soft RS-232", "SNMP/LAN & WAN"}));
        EXPECT_EQ(dialog.PortCombo1.list_count(), 16);
        EXPECT_EQ(dialog.PortCombo1.items().back(), "COM16");
        EXPECT_FALSE(dialog.Command3.visible());
        EXPECT_TRUE(dialog.PortCombo1.visible());
        EXPECT_EQ(dialog.PortPath.caption(), "virtual:COM1");  // before any choice
        EXPECT_TRUE(dialog.PortPath.visible());
        EXPECT_FALSE(dialog.ProgressBar1.visible());
        EXPECT_FALSE(form.SwitchList.visible());
        EXPECT_TRUE(form.Interval_Update.checked());
        EXPECT_EQ(form.Shape1[0].colour(), colourYellow);
        // Frames are indexed from 0 but captioned from 1, with a trailing space.
        EXPECT_EQ(form.Port_Frame[9].caption(), "Port 10 ");
        dialog.Command2.click();
    });
    load_main_window(console);
    EXPECT_EQ(rig.host.modal_forms(), std::vector<std::string>{"SelectLink"});
}

TEST_F(StartupTest, CompanionProgramEndsItBeforeAnyDialog) {
    // A window with the companion's title stops start-up with a message, before any dialog opens
    // or any port is used.
    rig.windows.titles = {"Hubkeeper"};
    load_main_window(console);
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "Please Close Hubkeeper before execute this software !!");
    EXPECT_EQ(rig.host.messages()[0].title, "Talvern GUI");
    EXPECT_TRUE(rig.host.modal_forms().empty());
    EXPECT_TRUE(console.ended());
    EXPECT_FALSE(rig.serial.port_open());
}

TEST_F(StartupTest, ExitInTheLinkDialogEndsItInBothConnectionTypes) {
    for (const int type : {0, 1}) {
        // Each turn gets its own platform and console, because the first turn ends its console.
        sim::VirtualPlatform other;
        testing::WiredConsole fresh{other.platform()};
        bool ended_by_host = false;
        fresh.on_end = [&] { ended_by_host = true; };
        other.host.on_modal("SelectLink", [&fresh, type] {
            fresh.select_link.SelectCombo1.choose(type);
            fresh.select_link.Command2.click();
        });
        load_main_window(fresh);
        EXPECT_TRUE(fresh.ended()) << type;
        EXPECT_TRUE(ended_by_host) << type;
        EXPECT_EQ(fresh.state.connection_type, type == 0 ? LinkType::serial : LinkType::snmp);
        EXPECT_EQ(fresh.state.snmp_polling_off, type == 0);
        // Ending from the dialog leaves nothing open, no MIB loaded and no byte written, whichever
        // type was chosen.
        EXPECT_FALSE(other.serial.port_open()) << type;
        EXPECT_FALSE(other.snmp.is_open()) << type;
        EXPECT_TRUE(other.mibs.loaded.empty()) << type;
        EXPECT_TRUE(other.serial.take_written().empty()) << type;
    }
}

TEST_F(StartupTest, SnmpLinkLoadsTheMibsOpensTheManagerAndSendsNoSerialFrame) {
    rig.host.on_modal("SelectLink", [this] {
        dialog.SelectCombo1.choose(1);
        dialog.LinkList1.add_item("127.0.0.5 :TALVERN Krv824U Device.");
        form.SwitchList.add_item("127.0.0.5 :Krv824U Device.");
        dialog.OKButton.click();
    });
    load_main_window(console);
    ASSERT_FALSE(console.ended());
    std::vector<std::string> mibs;
    // The MIBs are expected from the rig folder, in this order.
    for (const char* name : {"SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"})
        mibs.push_back((rig.folder / name).string());
    EXPECT_EQ(rig.mibs.loaded, mibs);
    EXPECT_TRUE(rig.snmp.is_open());
    EXPECT_EQ(rig.snmp.agent(), "127.0.0.5");
    EXPECT_EQ(state.link_mode, LinkType::snmp);
    EXPECT_EQ(state.link_type_in_use, LinkType::snmp);
    EXPECT_FALSE(state.snmp_polling_off);
    EXPECT_EQ(form.SwitchList.list_index(), 0);
    EXPECT_EQ(form.SnmpTimer.interval(), 3000);
    EXPECT_TRUE(form.SnmpTimer.enabled());
    // Nobody answers: the loss of link ends it.
    rig.host.on_modal("DisConnectDialog", [this] { console.disconnect.Command2.click(); });
    // This is ten seconds of virtual time in microseconds, long enough for the unanswered link to
    // be declared lost.
    rig.loop.run_for(10'000'000);
    for (const Timer* timer : {&form.Timer1, &form.Timer2, &form.LinkTimer}) EXPECT_FALSE(timer->enabled());
    EXPECT_TRUE(rig.serial.take_written().empty());
    EXPECT_FALSE(rig.serial.port_open());
}

TEST_F(StartupTest, ReadsTheScanRangesFromTheSettingsFile) {
    // Each IP_n value fills scan_ranges[5n] to [5n+4] with its dot-separated fields. IP_3
    // "10.0.0.7.." gives 10, 0, 0, 7 and an empty r[19]. The lowercase key ip_19 is still read,
    // and its fifth field "5" lands in r[99]. r[5] stays empty because there is no IP_1.
    std::ofstream(rig.folder / "IPset.INI") << "[TCP_IP]\r\nIP_0=192.168.1.1.254.\r\nIP_3=10.0.0.7..\r\n"
                                               "ip_19=1.2.3.4.5.extra\r\n";
    rig.host.on_modal("SelectLink", [this] { dialog.Command2.click(); });
    load_main_window(console);
    const auto& r = state.scan_ranges;
    EXPECT_EQ((std::vector<std::string>{r[0], r[1], r[2], r[3], r[4]}),
              (std::vector<std::string>{"192", "168", "1", "1", "254"}));
    EXPECT_EQ((std::vector<std::string>{r[15], r[16], r[17], r[18], r[19]}),
              (std::vector<std::string>{"10", "0", "0", "7", ""}));
    EXPECT_EQ(r[99], "5");
    EXPECT_EQ(r[5], "");
}

TEST_F(StartupTest, ExitMenuClosesThePortAndEndsTheProgram) {
    // The Exit menu needs no dialog, and it closes a port that was opened beforehand.
    rig.serial.open();
    form.Exit.click();
    EXPECT_FALSE(rig.serial.port_open());
    EXPECT_TRUE(console.ended());
}

}  // namespace
}  // namespace talvern

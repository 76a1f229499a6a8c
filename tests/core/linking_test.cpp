/*
 * Tests what clicking OK in the link dialog does. Over serial it either probes a port with three
 * zero bytes and accepts the device from its reply, or takes an entry that a scan already listed.
 * Over SNMP it reads the agent address from the chosen list entry. IdentifyAnswerer plays the
 * device on a virtual port. The LinkingTest fixture fills both combos, disables the two download
 * buttons and shows the dialog, so each test only wires a device, makes its choices and calls
 * link(). The last test checks the entry-parsing helpers on their own.
 */
#include "core/link/linking.h"

#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/link/hub_entries.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

// A device that answers the three Identify bytes with a fixed reply.
class IdentifyAnswerer : public sim::SerialPeer {
public:
    IdentifyAnswerer(sim::VirtualSerialPort& line, Bytes reply) : line_(line), reply_(std::move(reply)) {}
    // Every byte is appended to received, and the whole buffer is compared each time.
    void on_bytes(const Bytes& bytes) override {
        received.insert(received.end(), bytes.begin(), bytes.end());
        // The reply goes out once, when the buffer first equals the three zeros, whether they came
        // in one write or one at a time. Any other byte, or a fourth byte, means no reply.
        if (received == Bytes{0x00, 0x00, 0x00}) line_.send_to_console(reply_);
    }
    Bytes received;

private:
    sim::VirtualSerialPort& line_;
    Bytes reply_;
};

// A reply the console accepts as a hub; ByteThreeDecidesWhetherAHubAnswered shows which of its
// bytes matters.
const Bytes hubReply{0x00, 0x0C, 0x00, 0x11, 0x00, 0x1D};

class LinkingTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    LinkingTest() {
        // Index n-1 holds COMn, so choose(2) below selects COM3 and a combo left unchosen falls
        // back to port 1.
        for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
        // Index 0 is the serial type and index 1 is SNMP, which is what the connection-type tests
        // rely on.
        dialog.SelectCombo1.add_item("USB/soft RS-232");
        dialog.SelectCombo1.add_item("SNMP/LAN & WAN");
        // Both buttons start disabled so a serial link can be seen enabling them; the SNMP test
        // instead enables one first and expects both disabled.
        form.sw_download_button.set_enabled(false);
        form.button_bsl_entr_cmd.set_enabled(false);
        dialog.show();
    }
    // The click runs the whole attempt, including the probe's wait in virtual time, before it
    // returns, so tests check results straight after.
    void link() { dialog.OKButton.click(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& m : rig.host.messages()) texts.push_back(m.text);
        return texts;
    }
    // A failed link leaves exactly one message box, an empty hub list and the dialog still open
    // for another try.
    void expect_no_hub() {
        EXPECT_EQ(messages(), std::vector<std::string>{"No TALVERN PoE Device!!"});
        EXPECT_EQ(rig.host.messages().back().title, "Talvern GUI");
        EXPECT_EQ(dialog.LinkList1.list_count(), 0);
        EXPECT_TRUE(dialog.visible());
    }

    LinkState& state = console.state;
    MainForm& form = console.main;
    SelectLinkForm& dialog = console.select_link;
};

TEST_F(LinkingTest, IdentifiedHubIsListedAndTaken) {
    IdentifyAnswerer hub(rig.serial, hubReply);
    rig.serial.attach(3, &hub);
    dialog.PortCombo1.choose(2);
    link();
    // The console sent only the three Identify bytes, and nothing else followed the reply.
    EXPECT_EQ(hub.received, (Bytes{0x00, 0x00, 0x00}));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(dialog.visible());
    EXPECT_EQ(state.com_port, 3);
    EXPECT_EQ(state.link_mode, LinkType::snmp);  // the caller sets the working mode
    // The probe closes the port again after setting it to 19200,N,8,1.
    EXPECT_FALSE(rig.serial.port_open());
    EXPECT_EQ(rig.serial.settings(), "19200,N,8,1");
    // The dialog's entry contains "TALVERN", while the main window's SwitchList entry leaves it
    // out.
    EXPECT_EQ(dialog.LinkList1.items(), ListItems{"COM3 .....TALVERN Krv824U Device. "});
    EXPECT_EQ(dialog.LinkList1.list_index(), 0);
    EXPECT_EQ(form.SwitchList.items(), ListItems{"COM3 .....Krv824U Device. "});
    EXPECT_EQ(form.SwitchList.list_index(), 0);
    EXPECT_TRUE(form.SwitchList.visible());
    EXPECT_TRUE(form.sw_download_button.enabled());
    EXPECT_TRUE(form.button_bsl_entr_cmd.enabled());
}

TEST_F(LinkingTest, NothingChosenProbesPortOne) {
    IdentifyAnswerer hub(rig.serial, hubReply);
    rig.serial.attach(1, &hub);
    link();
    EXPECT_EQ(state.com_port, 1);
    EXPECT_FALSE(dialog.visible());
}

// Only the first four bytes count, and index 3 separates a hub from anything else. Replies of 0x11
// and 0xF1 pass, 0x10 fails, and three bytes or silence fail too.
TEST_F(LinkingTest, ByteThreeDecidesWhetherAHubAnswered) {
    for (const auto& [reply, is_hub] : std::vector<std::pair<Bytes, bool>>{
             {{0x00, 0x0C, 0x00, 0x11}, true},
             {{0x00, 0x0C, 0x00, 0xF1, 0x01, 0x0E}, true},
             {{0x00, 0x0C, 0x00, 0x10, 0x00, 0x1C}, false},
             {{0x00, 0x0C, 0x00}, false},
             {{}, false},
         }) {
        // Each case gets its own platform and console, so no message or port state carries over
        // from the previous reply; the fixture's console is not used here.
        sim::VirtualPlatform platform;
        testing::WiredConsole other{platform.platform()};
        IdentifyAnswerer hub(platform.serial, reply);
        platform.serial.attach(1, &hub);
        // The COM9 entry is stale. A hub replaces it with one entry, and a failure leaves the list
        // empty.
        other.select_link.LinkList1.add_item("COM9 .....TALVERN Krv824U Device. ");
        other.select_link.show();
        other.select_link.OKButton.click();
        // The reply's length identifies which case failed.
        EXPECT_EQ(other.select_link.visible(), !is_hub) << reply.size();
        EXPECT_EQ(platform.host.messages().size(), is_hub ? 0U : 1U);
        EXPECT_EQ(other.select_link.LinkList1.list_count(), is_hub ? 1 : 0);
        EXPECT_FALSE(platform.serial.port_open());
    }
}

TEST_F(LinkingTest, ProbeReadsWhatArrivedWithinHalfASecond) {
    // Forty bytes, far more than the Identify answer needs, arrive at once.
    Bytes long_reply(40, 0x11);
    IdentifyAnswerer hub(rig.serial, long_reply);
    rig.serial.attach(1, &hub);
    const auto start = rig.loop.now();
    link();
    // Linking still takes at least 500 000 µs and under 520 000 µs of virtual time, so the probe
    // reads after a fixed wait rather than as soon as bytes arrive.
    EXPECT_GE(rig.loop.now() - start, 500'000);
    EXPECT_LT(rig.loop.now() - start, 520'000);
    EXPECT_EQ(state.com_port, 1);
}

// Nothing is attached to port 1, the port an unchosen combo probes, and the old COM2 entry is
// cleared.
TEST_F(LinkingTest, SilentPortLeavesTheDialogOpen) {
    dialog.LinkList1.add_item("COM2 .....TALVERN Krv824U Device. ");
    link();
    expect_no_hub();
}

// With com_scan_found set the dialog takes the port number from the selected entry. Index 1 gives
// COM12, and nothing is written to the line.
TEST_F(LinkingTest, ScannedHubIsTakenWithoutAProbe) {
    dialog.LinkList1.add_item("COM3 .....TALVERN Krv824U Device. ");
    dialog.LinkList1.add_item("COM12 .....TALVERN Krv824U Device. ");
    dialog.LinkList1.set_list_index(1);
    state.com_scan_found = true;
    link();
    EXPECT_EQ(state.com_port, 12);
    EXPECT_TRUE(rig.serial.take_written().empty());
    EXPECT_FALSE(dialog.visible());

    dialog.show();
    dialog.LinkList1.set_list_index(-1);
    link();
    EXPECT_EQ(state.com_port, 3);  // nothing selected: the first entry
}

// A set scan flag with an empty list fails the same way as a silent port.
TEST_F(LinkingTest, ScanFoundButListEmptiedByAPortChange) {
    state.com_scan_found = true;
    link();
    expect_no_hub();
}

// The scan flag is set, but choosing a port afterwards makes OK probe that port. The two scanned
// entries are then replaced by the one COM2 that answered.
TEST_F(LinkingTest, TouchingThePortAfterAScanProbesThatPort) {
    IdentifyAnswerer hub(rig.serial, hubReply);
    rig.serial.attach(2, &hub);
    dialog.LinkList1.add_item("COM3 .....TALVERN Krv824U Device. ");
    dialog.LinkList1.add_item("COM7 .....TALVERN Krv824U Device. ");
    state.com_scan_found = true;
    dialog.PortCombo1.choose(1);
    EXPECT_EQ(dialog.PortPath.caption(), "virtual:COM2");
    link();
    EXPECT_EQ(state.com_port, 2);
    EXPECT_EQ(dialog.LinkList1.items(), ListItems{"COM2 .....TALVERN Krv824U Device. "});
    EXPECT_EQ(form.SwitchList.items(), ListItems{"COM2 .....Krv824U Device. "});
}

// Over SNMP the agent address is the text before the entry's first blank. With nothing selected,
// entry 0 is taken and selected.
TEST_F(LinkingTest, SnmpTakesTheAgentAtTheHeadOfTheEntry) {
    dialog.SelectCombo1.choose(1);
    form.sw_download_button.set_enabled(true);
    dialog.LinkList1.add_item("192.168.1.20 :TALVERN Krv824U Device.");
    dialog.LinkList1.add_item("10.0.0.7 :TALVERN Krv824U Device.");
    link();
    EXPECT_EQ(state.agent_address, "192.168.1.20");
    EXPECT_EQ(dialog.LinkList1.list_index(), 0);
    EXPECT_FALSE(dialog.visible());
    // An SNMP link disables both download buttons, even one that was enabled before.
    EXPECT_FALSE(form.sw_download_button.enabled());
    EXPECT_FALSE(form.button_bsl_entr_cmd.enabled());
    EXPECT_TRUE(rig.serial.take_written().empty());

    dialog.show();
    dialog.LinkList1.set_list_index(1);
    link();
    EXPECT_EQ(state.agent_address, "10.0.0.7");
}

// An entry with no blank leaves the previous agent address in place.
TEST_F(LinkingTest, SnmpEntryWithoutABlankKeepsTheAddress) {
    dialog.SelectCombo1.choose(1);
    state.agent_address = "127.0.0.5";
    dialog.LinkList1.add_item("1234567890123456789012");
    link();
    EXPECT_EQ(state.agent_address, "127.0.0.5");
}

// An empty SNMP list gives the same message as an unanswered serial probe, and the dialog stays
// open.
TEST_F(LinkingTest, SnmpWithAnEmptyListTellsTheOperator) {
    dialog.SelectCombo1.choose(1);
    link();
    EXPECT_EQ(messages(), std::vector<std::string>{"No TALVERN PoE Device!!"});
    EXPECT_TRUE(dialog.visible());
}

// Snmp is chosen first and serial second, so each choice changes the type. Every change empties
// both hub lists but leaves com_scan_found as it was.
TEST_F(LinkingTest, ChangingTheConnectionTypeEmptiesBothHubListsAndKeepsTheScanFlag) {
    for (const int type : {1, 0}) {
        dialog.LinkList1.add_item("COM3 .....TALVERN Krv824U Device. ");
        form.SwitchList.add_item("COM3 Krv824U Device. ");
        state.com_scan_found = true;
        dialog.SelectCombo1.choose(type);
        const bool snmp = type == 1;
        EXPECT_EQ(state.connection_type, snmp ? LinkType::snmp : LinkType::serial);
        EXPECT_EQ(dialog.LinkList1.list_count(), 0);
        EXPECT_EQ(form.SwitchList.list_count(), 0);
        EXPECT_TRUE(state.com_scan_found);
        // Command3 shows only for SNMP, and the port combo and Label2 only for serial.
        EXPECT_EQ(dialog.Command3.visible(), snmp);
        EXPECT_EQ(dialog.PortCombo1.visible(), !snmp);
        EXPECT_EQ(dialog.Label2.visible(), !snmp);
    }
}

// Clearing the selection with -1 keeps the type and the control visibility of the previous choice.
TEST_F(LinkingTest, ConnectionTypeListWithNothingChosenKeepsTheTypeInUse) {
    for (const int type : {1, 0}) {
        dialog.SelectCombo1.choose(type);
        dialog.SelectCombo1.choose(-1);
        const bool snmp = type == 1;
        EXPECT_EQ(state.connection_type, snmp ? LinkType::snmp : LinkType::serial) << type;
        EXPECT_EQ(dialog.Command3.visible(), snmp) << type;
        EXPECT_EQ(dialog.PortCombo1.visible(), !snmp) << type;
    }
}

TEST(HubEntriesTest, PortNumbersAndAddresses) {
    // The number is read straight after "COM", whatever text follows.
    EXPECT_EQ(entry_com_port("COM7 .....TALVERN Krv824U Device. "), 7);
    EXPECT_EQ(entry_com_port("COM12 Krv824U Device. "), 12);
    EXPECT_EQ(entry_com_port("COMx"), std::nullopt);
    EXPECT_EQ(entry_com_port("CO"), std::nullopt);
    EXPECT_EQ(entry_agent_address("127.0.0.5 :Krv824U Device."), "127.0.0.5");
    EXPECT_EQ(com_port_from_name("COM1"), 1);
    // Names match without regard to case and are accepted only for COM1 to COM16, written with no
    // leading zero and nothing after the digits.
    EXPECT_EQ(com_port_from_name("com16"), 16);
    for (const char* bad : {"COM0", "COM17", "COM01", "COM", "COM1x", "LPT1", ""})
        EXPECT_EQ(com_port_from_name(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace talvern

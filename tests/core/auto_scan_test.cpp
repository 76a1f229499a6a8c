/*
 * Drives the select-link dialog's auto-scan through a virtual console, both over serial ports and
 * over SNMP address ranges. Each test places hubs or agents, clicks the scan button, then checks
 * the dialog's list, the main form's switch list, the operator's messages, the scanner's send
 * count and the virtual time taken. The fixture fills the dialog's combos and shows the dialog
 * first. Serial tests attach hubs to port numbers; IP tests register hub models at addresses and
 * enter ranges through split_scan_range.
 */
#include "core/link/auto_scan.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/console/console.h"
#include "core/link/scan_ranges.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

using Items = ListItems;

class AutoScanTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // The link type combo gets serial at index 0 and SNMP at index 1; the port combo gets COM1 to
    // COM16.
    AutoScanTest() {
        dialog.SelectCombo1.add_item("USB/soft RS-232");
        dialog.SelectCombo1.add_item("SNMP/LAN & WAN");
        for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
        dialog.show();
    }
    void scan() { dialog.Command1.click(); }
    Items messages() const {
        Items texts;
        for (const auto& m : rig.host.messages()) texts.push_back(m.text);
        return texts;
    }
    // The dialog's controls that a scan locks, as enabled flags.
    std::vector<bool> dialog_unlocked() const {
        // The order is OK, Command2, the link type combo, the port combo, Command1, Command3; six
        // true values mean the scan has unlocked them.
        return {dialog.OKButton.enabled(),   dialog.Command2.enabled(), dialog.SelectCombo1.enabled(),
                dialog.PortCombo1.enabled(), dialog.Command1.enabled(), dialog.Command3.enabled()};
    }

    LinkState& state = console.state;
    MainForm& form = console.main;
    SelectLinkForm& dialog = console.select_link;
};

class ComScanTest : public AutoScanTest {
protected:
    // The returned pointer owns the hub, so a test keeps it for as long as the port should answer.
    std::unique_ptr<sim::VirtualHub> hub_on(int port, const sim::ResponderOptions& options = {}) {
        return std::make_unique<sim::VirtualHub>(rig.loop, rig.serial, port, sim::HubIdentity{}, options);
    }
};

// Notes the dialog's lock as the scan's probes reach it.
class WatchingPeer : public sim::SerialPeer {
public:
    explicit WatchingPeer(std::function<void()> watch) : watch_(std::move(watch)) {}
    // Called on each write that reaches the peer, that is, while the scan is probing this port.
    void on_bytes(const Bytes&) override { watch_(); }

private:
    std::function<void()> watch_;
};

TEST_F(ComScanTest, ListsHubsInPortOrderAndPassesOverOtherDevices) {
    sim::ResponderOptions foreign;
    foreign.answer_pre_probe = true;
    sim::ResponderOptions answers_f1;
    answers_f1.identify_byte = 0xF1;
    // Port 3 holds a plain hub. Port 5 answers the pre-probe and is passed over. Port 9 identifies
    // with 0xF1 and is still listed. Port 7 refuses to open.
    const auto third = hub_on(3);
    const auto fifth = hub_on(5, foreign);
    const auto ninth = hub_on(9, answers_f1);
    rig.serial.refuse_open(7, portOpenFailed, "Permission denied");
    std::vector<bool> during_scan;
    WatchingPeer watcher([&] {
        during_scan = dialog_unlocked();
        // This records the six locks, then the progress bar's visibility, as the probes reach port
        // 1.
        during_scan.push_back(dialog.ProgressBar1.visible());
    });
    rig.serial.attach(1, &watcher);
    // A stale entry that the scan must replace.
    form.SwitchList.add_item("COM2 .....Krv824U Device. ");
    const auto start = rig.loop.now();

    scan();

    EXPECT_EQ(dialog.LinkList1.items(),
              (Items{"COM3 .....TALVERN Krv824U Device. ", "COM9 .....TALVERN Krv824U Device. "}));
    EXPECT_EQ(form.SwitchList.items(), (Items{"COM3 Krv824U Device. ", "COM9 Krv824U Device. "}));
    EXPECT_TRUE(form.SwitchList.visible());
    EXPECT_EQ(dialog.LinkList1.list_index(), 0);
    EXPECT_TRUE(state.com_scan_found);
    EXPECT_TRUE(messages().empty());
    // During the scan all six controls were locked and the progress bar was shown.
    EXPECT_EQ(during_scan, (std::vector<bool>{false, false, false, false, false, false, true}));
    EXPECT_EQ(dialog_unlocked(), std::vector<bool>(6, true));
    EXPECT_FALSE(dialog.ProgressBar1.visible());
    EXPECT_EQ(dialog.ProgressBar1.max(), 16);
    EXPECT_FALSE(rig.serial.port_open());
    // Half a second for the refused port, and per other port a pre-probe and,
    // unless something answered it, an Identify.
    EXPECT_NEAR(static_cast<double>(rig.loop.now() - start) / 1e6, 0.5 + 15 * 0.5 + 14 * 0.5, 0.2);

    // OK takes the selected first entry, so the link becomes port 3.
    dialog.OKButton.click();
    EXPECT_EQ(state.com_port, 3);
    EXPECT_FALSE(dialog.visible());
}

TEST_F(ComScanTest, NoHubAnywhereTellsTheOperator) {
    // This peer replies to one exact three-byte write with only three bytes, and the scan must not
    // list its port.
    class ShortAnswer : public sim::SerialPeer {
    public:
        explicit ShortAnswer(sim::VirtualSerialPort& line) : line_(line) {}
        void on_bytes(const Bytes& bytes) override {
            if (bytes == Bytes{0x00, 0x00, 0x00}) line_.send_to_console({0x00, 0x0C, 0x11});
        }

    private:
        sim::VirtualSerialPort& line_;
    } three_bytes(rig.serial);
    rig.serial.attach(4, &three_bytes);
    // These leftovers from an earlier scan must be cleared by a scan that finds nothing.
    state.com_scan_found = true;
    dialog.LinkList1.add_item("COM2 .....TALVERN Krv824U Device. ");

    scan();

    EXPECT_EQ(messages(), Items{"No Set RS232 COM Port !!"});
    EXPECT_EQ(dialog.LinkList1.list_count(), 0);
    EXPECT_EQ(form.SwitchList.list_count(), 0);
    EXPECT_FALSE(form.SwitchList.visible());
    EXPECT_FALSE(state.com_scan_found);
    EXPECT_TRUE(state.snmp_polling_off);
}

class IpScanTest : public AutoScanTest {
protected:
    IpScanTest() {
        // Index 1 picks the SNMP scan, which asks with the read community set here.
        dialog.SelectCombo1.choose(1);
        state.read_community = "public";
    }
    sim::HubModel& agent(const std::string& address, const std::string& part_number,
                         const sim::SimAgentConfig& config = {}) {
        sim::HubIdentity identity;
        identity.part_number = part_number;
        // add_agent keeps a pointer to the model, so the fixture owns the models for the whole
        // test.
        auto& hub = hubs.emplace_back(std::make_unique<sim::HubModel>(identity));
        rig.agents.add_agent(address, *hub, config);
        return *hub;
    }
    void range(int k, const std::string& value) { split_scan_range(console, k, value); }
    Items addresses() const {
        Items texts;
        // The address is the text before the first space.
        for (const std::string& entry : dialog.LinkList1.items()) texts.push_back(entry.substr(0, entry.find(' ')));
        return texts;
    }

    std::vector<std::unique_ptr<sim::HubModel>> hubs;
};

TEST_F(IpScanTest, OnlyTheTwoPartNumberSpellingsAreHubs) {
    // Only the first and third spellings are listed: letter case matters, and a part number
    // without the suffix is no hub.
    agent("10.1.1.10", "KRV824U-24");
    agent("10.1.1.11", "Krv824U-24");
    agent("10.1.1.12", "krv824U-24");
    agent("10.1.1.13", "KRV824");
    agent("10.1.1.14", "krv824u-24");
    // A range is written as three octets, then a start and an end, each followed by a dot: here
    // .10 to .14.
    range(0, "10.1.1.10.14.");

    scan();

    EXPECT_EQ(dialog.LinkList1.items(),
              (Items{"10.1.1.10 :TALVERN Krv824U Device.", "10.1.1.12 :TALVERN Krv824U Device."}));
    EXPECT_EQ(form.SwitchList.items(), (Items{"10.1.1.10 :Krv824U Device.", "10.1.1.12 :Krv824U Device."}));
    EXPECT_TRUE(form.SwitchList.visible());
    EXPECT_EQ(dialog.LinkList1.list_index(), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(rig.mibs.loaded.size(), 4U);
    EXPECT_FALSE(dialog.ProgressBar1.visible());
    // One step per address from .10 to .14.
    EXPECT_EQ(dialog.ProgressBar1.value(), 5);
    EXPECT_EQ(dialog_unlocked(), std::vector<bool>(6, true));

    dialog.OKButton.click();
    EXPECT_EQ(state.agent_address, "10.1.1.10");
}

TEST_F(IpScanTest, HubsAreListedInAddressOrderWhateverAnswersFirst) {
    sim::SimAgentConfig slow;
    // A 900 ms delay makes this agent answer last, yet it is listed first.
    slow.reply_delay_ms = 900;
    agent("10.0.0.3", "KRV824U-24", slow);
    agent("10.0.0.9", "KRV824U-24");
    agent("10.0.0.20", "krv824U-8");
    range(0, "10.0.0.20.1.");  // start 20, end 1: asked from 1 up to 20
    range(2, "10.0.0.30.");    // one address, silent
    range(4, "10.0.0.9.");     // asked again in its range's turn
    const auto start = rig.loop.now();

    scan();

    // The first range asks .1 to .20 and the last asks .9 again, so .9 is listed twice; .30 never
    // answers.
    EXPECT_EQ(addresses(), (Items{"10.0.0.3", "10.0.0.9", "10.0.0.20", "10.0.0.9"}));
    // 18 silent addresses, each 12 attempts of one second, all at once.
    EXPECT_EQ(rig.scanner.sends(), 3 + 1 + 17 * 12 + 12);
    // More than 20 requests are in flight at once, so the silent addresses wait in parallel:
    // twelve one-second attempts take 12 virtual seconds in all.
    EXPECT_GT(rig.scanner.most_in_flight(), 20);
    EXPECT_NEAR(static_cast<double>(rig.loop.now() - start) / 1e6, 12.0, 0.2);
    EXPECT_EQ(state.agent_address, "10.0.0.9");  // the last address asked
}

TEST_F(IpScanTest, AnAnswerFromAnotherAgentOrWithAnErrorIsNotAHub) {
    sim::SimAgentConfig elsewhere;
    // An answer that comes from another address does not count as a hub. An agent whose community
    // does not match never answers.
    elsewhere.reply_address = "10.0.0.99";
    agent("10.0.0.1", "KRV824U-24", elsewhere);
    sim::SimAgentConfig other_community;
    other_community.read_community = "secret";
    agent("10.0.0.2", "KRV824U-24", other_community);
    agent("10.0.0.3", "KRV824U-24");
    range(0, "10.0.0.1.3.");
    dialog.Text1.set_text("2");

    scan();

    EXPECT_EQ(addresses(), Items{"10.0.0.3"});
    // One send to .1, which is not asked again; 12 to .2, which stays silent; one to .3.
    EXPECT_EQ(rig.scanner.sends(), 1 + 12 + 1);
}

TEST_F(IpScanTest, AnEmptyAnswerIsAskedAgain) {
    // An empty part number makes an empty answer. It is asked 12 times, all within one virtual
    // second, so the retries do not wait out the time-out.
    agent("10.0.0.1", "");
    range(0, "10.0.0.1.");
    const auto start = rig.loop.now();
    scan();
    EXPECT_TRUE(addresses().empty());
    EXPECT_EQ(rig.scanner.sends(), 12);
    EXPECT_LT(rig.loop.now() - start, 1'000'000);
}

TEST_F(IpScanTest, RangeEndingAt255StopsTheScanThere) {
    agent("10.0.0.5", "KRV824U-24");
    agent("10.0.3.5", "KRV824U-24");
    range(0, "10.0.0.5.");
    range(1, "10.0.1...");  // not valid: passed over
    range(3, "10.0.3.5.255.");
    range(4, "10.0.4.5.");

    scan();

    EXPECT_EQ(addresses(), Items{"10.0.0.5"});
    EXPECT_EQ(messages(), Items{"Last IP Address can't setting to 255 !!"});
    EXPECT_EQ(rig.scanner.sends(), 1);
    EXPECT_FALSE(dialog.ProgressBar1.visible());
    EXPECT_TRUE(dialog.OKButton.enabled());
}

TEST_F(IpScanTest, NoValidRangeAsksNothing) {
    // The empty fourth field makes the only range invalid.
    range(0, "10.0.0..9.");
    scan();
    EXPECT_EQ(messages(), Items{"No Set Auto-Scan IP Address !!"});
    EXPECT_TRUE(rig.mibs.loaded.empty());
    EXPECT_EQ(rig.scanner.sends(), 0);
    EXPECT_TRUE(dialog.OKButton.enabled());
}

TEST_F(IpScanTest, OctetsAbove255AreAskedLikeAnyOther) {
    // Start 300 down to end 256 is 45 numbers, none checked against 255; each is silent and asked
    // 12 times.
    range(0, "10.0.0.300.256.");
    scan();
    EXPECT_EQ(rig.scanner.sends(), 45 * 12);
    EXPECT_TRUE(messages().empty());
}

TEST_F(IpScanTest, FieldsWithLeadingZerosAreTheNumbersTheyHold) {
    agent("192.168.1.10", "KRV824U-24");
    agent("10.0.0.5", "KRV824U-24");
    range(0, "192.168.001.010.012.");
    range(1, "010.000.00.0000000000005.");  // zeros beyond nine digits count for nothing
    scan();
    EXPECT_EQ(addresses(), (Items{"192.168.1.10", "10.0.0.5"}));
    EXPECT_EQ(form.SwitchList.items(), (Items{"192.168.1.10 :Krv824U Device.", "10.0.0.5 :Krv824U Device."}));
    EXPECT_EQ(rig.scanner.sends(), 1 + 2 * 12 + 1);
}

TEST_F(IpScanTest, EmptyReadCommunityFindsNothing) {
    // The scan then asks with an empty community, which the agent's public community does not
    // match.
    state.read_community.clear();
    agent("10.0.0.1", "KRV824U-24");
    range(0, "10.0.0.1.");
    scan();
    EXPECT_TRUE(addresses().empty());
}

}  // namespace
}  // namespace talvern

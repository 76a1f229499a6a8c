/*
 * Drives the IP address dialog of a virtual console and checks what it stores in IPset.INI and in
 * the link state. Each test opens the dialog through the link dialog's Command3, makes its edits
 * from inside the modal handler and closes it with Command1. A scan range is five fields saved as
 * one TCP_IP key, with every field followed by a dot. Five empty fields give ".....", and 10, 0,
 * 0, 5 and an empty field give "10.0.0.5..". The dialog shows 25 boxes, five ranges a page, and
 * VScroll1 picks the page.
 */
#include "core/link/ip_address_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/console/console.h"
#include "core/link/scan_ranges.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

class IpAddressDialogTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // The profile lives in the rig's temporary folder, so each test starts with no file unless it
    // writes one.
    IpAddressDialogTest() { state.ipset_path = (rig.folder / "IPset.INI").string(); }
    void write_file(const std::string& text) { std::ofstream(state.ipset_path, std::ios::binary) << text; }
    std::string file() const {
        std::ifstream in(state.ipset_path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The "<missing>" default tells an absent key apart from one saved empty.
    std::string key(const std::string& section, const std::string& name) const {
        return rig.profile.read(state.ipset_path, section, name, "<missing>", 255);
    }
    // Opens the dialog; `edit` runs while it is shown, then "OK" closes it.
    void edit(const std::function<void()>& edits = [] {}) {
        // The handler must be registered before the click, because the dialog is modal and runs it
        // while shown.
        rig.host.on_modal("IPaddress", [this, edits] {
            edits();
            ip.Command1.click();
        });
        console.select_link.Command3.click();
    }
    // Each character goes through type_key so the box's key filtering applies, which set_text
    // would skip.
    void type(TextBox& box, const std::string& keys) {
        for (const char key : keys) box.type_key(static_cast<unsigned char>(key));
    }

    LinkState& state = console.state;
    IpAddressForm& ip = console.ip_address;
};

TEST_F(IpAddressDialogTest, FirstRunWritesEmptyRangesAndThePublicCommunity) {
    std::vector<std::string> shown;
    edit([&] {
        // The boxes are numbered 1 to 25.
        for (int j = 1; j <= 25; ++j) shown.push_back(ip.Text(j).text());
        shown.push_back(ip.txtRcomm.text());
        shown.push_back(ip.txtScomm.text());
    });
    EXPECT_EQ(shown, std::vector<std::string>(27, ""));
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_EQ(rig.host.messages()[0].text, "Can't find read community value, it will be set as public.");
    EXPECT_EQ(rig.host.messages()[0].title, "Community Setting");
    std::string expected = "[TCP_IP]\r\n";
    // Twenty range keys, IP_0 to IP_19, each saved as five empty fields.
    for (int k = 0; k < 20; ++k) expected += "IP_" + std::to_string(k) + "=.....\r\n";
    expected += "[Community]\r\nRead=public\r\nSet=\r\n";
    EXPECT_EQ(file(), expected);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(state.ipset_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(ip.visible());
}

TEST_F(IpAddressDialogTest, RangeWithoutEndIsOneAddressAndOtherSectionsSurvive) {
    write_file("[Serial]\r\nCOM1=/dev/ttyUSB0\r\n[SNMP]\r\nPort=1161\r\n[community]\r\nread=ro\r\n");
    edit([&] {
        type(ip.Text(1), "10");
        type(ip.Text(2), "0");
        type(ip.Text(3), "0");
        type(ip.Text(4), "5");
    });
    // An empty fifth field makes the range one address, with the low and high bounds both 5.
    EXPECT_EQ(key("TCP_IP", "IP_0"), "10.0.0.5..");
    EXPECT_EQ(key("TCP_IP", "IP_1"), ".....");
    // Sections the dialog does not own survive the save. The lowercase [community] section is
    // still found.
    EXPECT_EQ(key("Serial", "COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(key("SNMP", "Port"), "1161");
    EXPECT_EQ(key("Community", "Read"), "ro");
    // Set reads back empty rather than "<missing>", so OK wrote it.
    EXPECT_EQ(key("Community", "Set"), "");
    // No message appears, because the file already had a read community.
    EXPECT_TRUE(rig.host.messages().empty());
    const auto bounds = scan_range_bounds(console, 0);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->low, 5);
    EXPECT_EQ(bounds->high, 5);
}

TEST_F(IpAddressDialogTest, ValueWithoutTrailingDotYieldsThreeFields) {
    // Range 1 takes entries 5 to 9. Prefilling them with "9" shows which fields the read leaves
    // alone.
    for (int i = 0; i < 5; ++i) state.scan_ranges[static_cast<std::size_t>(5 + i)] = "9";
    write_file("[TCP_IP]\r\nIP_1=10.0.0.5\r\n");
    read_scan_ranges(console);
    // Only pieces ended by a dot are taken, so the "5" after the last dot is dropped and the last
    // two fields keep "9".
    EXPECT_EQ(std::vector<std::string>(state.scan_ranges.begin() + 5, state.scan_ranges.begin() + 10),
              (std::vector<std::string>{"10", "0", "0", "9", "9"}));
}

TEST_F(IpAddressDialogTest, CommunityOfTwentyCharactersReadsBackAsNineteen) {
    edit([&] {
        // Tab 1 holds the community boxes.
        ip.SSTab1.choose(1);
        type(ip.txtRcomm, "abcdefghijklmnopqrstuvwxyz");
        type(ip.txtScomm, "private");
    });
    // All 26 typed characters are not kept: 20 are saved.
    EXPECT_EQ(key("Community", "Read"), "abcdefghijklmnopqrst");
    EXPECT_EQ(state.set_community, "private");
    std::string shown;
    int tab = -1;
    edit([&] {
        shown = ip.txtRcomm.text();
        tab = ip.SSTab1.list_index();
    });
    // The value is read back with a limit of 19, losing one more character.
    EXPECT_EQ(shown, "abcdefghijklmnopqrs");
    EXPECT_EQ(tab, 1);  // the tab it was left on
}

TEST_F(IpAddressDialogTest, OctetBoxesTakeDigitsAndBackspaceOnly) {
    TextBox& box = ip.Text(7);
    type(box, "1a.2");
    // Letters and dots are dropped, leaving the digits.
    EXPECT_EQ(box.text(), "12");
    // Key 8 is backspace.
    box.type_key(8);
    EXPECT_EQ(box.text(), "1");
    type(box, "2345");
    // A box holds at most three digits.
    EXPECT_EQ(box.text(), "123");
    type(ip.txtRcomm, "a.b");
    // The community box takes any character and already holds "public", so the typed keys are
    // appended.
    EXPECT_EQ(ip.txtRcomm.text(), "publica.b");
}

TEST_F(IpAddressDialogTest, PagesKeepTheirEditsAndOkSavesThemAll) {
    write_file("[TCP_IP]\r\nIP_7=192.168.7.1.9.\r\n");
    std::vector<std::string> page_one_row_two;
    std::string page_zero_again;
    edit([&] {
        ip.txtRcomm.set_text("public");
        type(ip.Text(1), "10");
        // Page 1 starts at IP_5, so its third row, boxes 11 to 15, is IP_7.
        ip.VScroll1.set_value(1);
        for (int j = 11; j <= 15; ++j) page_one_row_two.push_back(ip.Text(j).text());
        ip.VScroll1.set_value(2);
        ip.VScroll1.set_value(0);
        page_zero_again = ip.Text(1).text();
        ip.VScroll1.set_value(2);
        type(ip.Text(25), "77");
    });
    EXPECT_EQ(page_one_row_two, (std::vector<std::string>{"192", "168", "7", "1", "9"}));
    EXPECT_EQ(page_zero_again, "10");
    // "10" followed by the five dots of its fields.
    EXPECT_EQ(key("TCP_IP", "IP_0"), "10.....");
    EXPECT_EQ(key("TCP_IP", "IP_7"), "192.168.7.1.9.");
    // Box 25 on page 2 is the fifth field of IP_14.
    EXPECT_EQ(key("TCP_IP", "IP_14"), "....77.");
}

TEST_F(IpAddressDialogTest, StartUpReadsTheCommunitiesWithPublicForAMissingOne) {
    write_file("[Community]\r\nSet=writer\r\n");
    // Read is missing from the file and falls back to "public", while Set comes from the file.
    read_communities(console);
    EXPECT_EQ(state.read_community, "public");
    EXPECT_EQ(state.set_community, "writer");
}

}  // namespace
}  // namespace talvern

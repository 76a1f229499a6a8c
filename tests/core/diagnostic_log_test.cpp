/*
 * Checks what the console's diagnostic log records, category by category: serial frames in hex,
 * the link opening, being lost and coming back, each state change of a download, and SNMP gets and
 * sets. Each test builds a rig (LinkedConsole, SnmpRig or a bare VirtualPlatform), switches
 * categories on in rig.log, drives the console through its virtual event loop, and compares
 * log.of(category) with the expected lines. One test leaves every category off and expects no
 * lines at all. The helpers any_contains and logged_tx_hex search the recorded lines and rebuild
 * the hex that was sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "core/link/scan_ranges.h"
#include "linked_console.h"
#include "snmp_rig.h"
#include "support/srec_text.h"

namespace talvern {
namespace {

using sim::RecordingLog;
using testing::LinkedConsole;
using testing::second;

// True when at least one line holds text anywhere in it; an empty vector gives false.
bool any_contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The hex of "TX" lines after their label, joined: what the log says was written.
std::string logged_tx_hex(const RecordingLog& log) {
    // The optional group takes a parenthesised label such as "(Identify) ", so group 2 is the bare
    // hex whether or not a label is present; static so the pattern is compiled once for every
    // call.
    static const std::regex tx("^TX (\\([^)]*\\) )?(.*)$");
    std::string joined;
    for (const std::string& line : log.of(LogCategory::serial)) {
        std::smatch match;
        // RX lines and any other serial lines fail the match and add nothing.
        if (!std::regex_match(line, match, tx)) continue;
        // Joins with one space and no leading space: "TX (Identify) 00 00 00" then "TX (System
        // Read) 04 00 04" give "00 00 00 04 00 04", the same shape hex_bytes is compared against.
        joined += (joined.empty() ? "" : " ") + match[2].str();
    }
    return joined;
}

TEST(DiagnosticLog, EveryFrameWrittenAndReadIsLoggedInHexAndTheLinkOpening) {
    LinkedConsole linked;
    RecordingLog& log = linked.rig.log;
    log.switch_on(LogCategory::serial);
    log.switch_on(LogCategory::link);
    linked.link();
    EXPECT_EQ(log.of(LogCategory::link).front(), "serial link COM1 (virtual:COM1) opened");
    // The link dialog's probe, then the System Read that opens the link.
    const auto serial = log.of(LogCategory::serial);
    // Stops the test before serial[3] could index past the end.
    ASSERT_GE(serial.size(), 4U);
    EXPECT_EQ(serial[0], "TX (Identify) 00 00 00");
    // The Identify reply starts with 00 and carries at least one more byte.
    EXPECT_TRUE(std::regex_match(serial[1], std::regex("RX \\(Identify\\) 00( [0-9A-F]{2})+"))) << serial[1];
    EXPECT_EQ(serial[2], "TX (System Read) 04 00 04");
    // The System Read reply starts with 04 and must carry at least ten more bytes.
    EXPECT_TRUE(std::regex_match(serial[3], std::regex("RX \\(System Read\\) 04( [0-9A-F]{2}){10,}"))) << serial[3];

    // A few sweeps: the log holds exactly the bytes the port was given.
    log.lines.clear();
    // The lines are cleared first, so only lines from these five seconds of sweeps are compared
    // with the bytes the port took.
    linked.rig.loop.run_for(5 * second);
    const Bytes written = linked.rig.serial.take_written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(logged_tx_hex(log), hex_bytes(written));
    EXPECT_TRUE(any_contains(log.of(LogCategory::serial), "RX (Port Read) 05 "));
}

TEST(DiagnosticLog, ALostSerialLinkAndItsReturnAreLogged) {
    LinkedConsole linked;
    RecordingLog& log = linked.rig.log;
    log.switch_on(LogCategory::link);
    linked.link();
    // With no peer on port 1, the console's requests go unanswered until it declares the link
    // lost.
    linked.rig.serial.attach(1, nullptr);
    bool shown = false;
    // Runs when DisConnectDialog opens; the hub is attached again before Command1 is clicked, so
    // the reopening finds it and logs "back".
    linked.rig.host.on_modal("DisConnectDialog", [&] {
        shown = true;
        linked.rig.serial.attach(1, &linked.hub);
        linked.console.disconnect.Command1.click();
    });
    // First waits up to 10 s for the dialog, then runs 10 s more so the reopened link has time to
    // log its return.
    linked.rig.loop.run_until([&] { return shown; }, 10 * second);
    linked.rig.loop.run_for(10 * second);
    EXPECT_EQ(log.of(LogCategory::link),
              (std::vector<std::string>{"serial link COM1 (virtual:COM1) opened",
                                        "serial link COM1 (virtual:COM1) lost: the hub has been silent",
                                        "serial link COM1 (virtual:COM1) back: opened again"}));
}

TEST(DiagnosticLog, ADownloadLogsEveryStateOfTheBootloaderDialogue) {
    LinkedConsole linked;
    RecordingLog& log = linked.rig.log;
    log.switch_on(LogCategory::download);
    linked.link();
    const auto file = linked.rig.folder / "hub.s99";
    // Three records: a header, one data record and a termination record.
    testing::write_lines(
        file, {"S00F000068656C6C6F202020202000003C", "S111003848656C6C6F20776F726C642E0A0042", "S9030000FC"});
    linked.rig.host.choose_next_file(file.string());
    linked.form.sw_download_button.click();
    // The download is over once active() turns false; a 60 s limit turns a hang into a failure.
    ASSERT_TRUE(linked.rig.loop.run_until([&] { return !linked.state.download.active(); }, 60 * second));
    EXPECT_EQ(log.of(LogCategory::download),
              (std::vector<std::string>{"IDLE -> ENTERED_PROG_MODE", "ENTERED_PROG_MODE -> AWAIT_BOOT_SEC_RESP",
                                        "AWAIT_BOOT_SEC_RESP -> ERASE_SENT", "ERASE_SENT -> ERASE_ACK_1_EXPECTED",
                                        "ERASE_ACK_1_EXPECTED -> ERASE_ACK_2_EXPECTED",
                                        "ERASE_ACK_2_EXPECTED -> PROG_SENT", "PROG_SENT -> S_REC_SENT",
                                        "S_REC_SENT -> EOF_SENT", "EOF_SENT -> RST_SENT", "ended in RST_SENT"}));
}

TEST(DiagnosticLog, WithEveryCategoryOffNothingIsWritten) {
    LinkedConsole linked;
    linked.link();
    linked.rig.serial.attach(1, nullptr);
    // Command2 is expected to end the console; the next line waits for ended() before checking
    // that the log is still empty.
    linked.rig.host.on_modal("DisConnectDialog", [&] { linked.console.disconnect.Command2.click(); });
    linked.rig.loop.run_until([&] { return linked.console.ended(); }, 10 * second);
    EXPECT_TRUE(linked.rig.log.lines.empty());

    // A second, separate rig: an SNMP pass with the snmp category off must log nothing either.
    testing::SnmpRig snmp;
    snmp.through_port_pass();
    EXPECT_TRUE(snmp.rig.log.lines.empty());
}

class SnmpDiagnosticLogTest : public ::testing::Test, public testing::SnmpRig {
protected:
    // Switching the snmp category on in the constructor means every test of this fixture starts
    // with SNMP logging on.
    SnmpDiagnosticLogTest() { rig.log.switch_on(LogCategory::snmp); }
    // Builds "<object identifier>.<instance>"; instance 1 appends ".1" to the identifier the MIB
    // gives for name.
    std::string oid(const std::string& name, int instance) const {
        return rig.mibs.object_identifier(name) + "." + std::to_string(instance);
    }
};

TEST_F(SnmpDiagnosticLogTest, GetsAndSetsAreLoggedByObjectAndValueButNeverWithACommunity) {
    through_port_pass();
    EXPECT_TRUE(any_contains(rig.log.of(LogCategory::snmp), "get " + oid("poePortPower", 1) + " = "));

    form.System_Name.set_text("Rack 4");
    state.snmp.queue(SnmpAction::system_name);
    tick();
    // A text the hub refuses: its error status is logged beside the set.
    form.Port_Description[0].set_text("far too long a text");
    state.snmp.queue_description(0);
    tick();
    const auto lines = rig.log.of(LogCategory::snmp);
    // The system name is logged as a set of poeSystemDescription instance 0.
    EXPECT_TRUE(any_contains(lines, "set " + oid("poeSystemDescription", 0) + " = Rack 4"));
    // The description of port index 0 appears under instance 1, and the hub's refusal is appended
    // to the same line.
    EXPECT_TRUE(any_contains(
        lines, "set " + oid("poePortDescription", 1) + " = far too long a text: error status 3 (badValue)"));
    // No logged line may contain "public" or "private", whatever the operation.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("public"), std::string::npos) << line;
        EXPECT_EQ(line.find("private"), std::string::npos) << line;
    }
}

TEST(DiagnosticLog, AnIpScanLogsTheAgentsAnswersButNotTheSilentAddresses) {
    sim::VirtualPlatform rig;
    testing::WiredConsole console{rig.platform()};
    rig.log.switch_on(LogCategory::snmp);
    SelectLinkForm& dialog = console.select_link;
    // Fills the link-type combo so that choose(1) selects the SNMP entry.
    for (const char* type : {"USB/soft RS-232", "SNMP/LAN & WAN"}) dialog.SelectCombo1.add_item(type);
    dialog.show();
    dialog.SelectCombo1.choose(1);
    console.state.read_community = "public";
    sim::HubIdentity identity;
    identity.part_number = "KRV824U-24";
    sim::HubModel hub(identity);
    // Only this address has an agent; every other address in the scan stays silent.
    rig.agents.add_agent("10.1.1.11", hub, {});
    split_scan_range(console, 0, "10.1.1.10.12.");
    dialog.Command1.click();
    const auto lines = rig.log.of(LogCategory::snmp);
    // Exactly one line: the one agent's answer, with nothing logged for the addresses that did not
    // reply.
    ASSERT_EQ(lines.size(), 1U) << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("get [0-9.]+ at 10\\.1\\.1\\.11 = KRV824U-24"))) << lines[0];
}

}  // namespace
}  // namespace talvern

/*
 * Tests the console's event log. It renders bytes as hex and labels sent and received frames by
 * their first byte outside a download, or by the download state during one. It also checks the log
 * list's line formats, its cap and its clearing, in a virtual console whose clock reads 14:05:09.
 */
#include "core/console/event_log.h"

#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/download/download_session_writer.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

TEST(EventLog, RendersEachByteAsUpperCaseHexWithoutLeadingZeros) {
    // The second argument is a count: only the first two of the four bytes are rendered, and a
    // zero byte renders as 0.
    EXPECT_EQ(render_bytes({0, 10, 60, 255, 200}, 5), "-0-A-3C-FF-C8");
    EXPECT_EQ(render_bytes({5, 2, 0, 7}, 2), "-5-2");
}

TEST(EventLog, LabelsByCodeOutsideDownloads) {
    const LinkState state;
    struct Case {
        std::uint8_t code;
        const char* tx;
        const char* rx;
    };
    // Codes 10 and 12 have a send label only, code 13 has neither, and code 11's send label starts
    // with a space.
    const Case cases[] = {
        {0, "(Identify) ", "(Identify) "},
        {1, "(Reset) ", "(Reset) "},
        {3, "(Port Write) ", "(Port Write) "},
        {4, "(System Read) ", "(System Read) "},
        {8, "(Port Debug Read) ", "(Port Debug Read) "},
        {9, "(Flash Write) ", "(Flash Write) "},
        {10, "(Set Temp Matrix) ", ""},
        {11, " (Prog Global Matrix) ", "(Prog Global Matrix) "},
        {12, "(SW Download) ", ""},
        {13, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tx_label(state, {c.code}), c.tx) << int(c.code);
        EXPECT_EQ(rx_label(state, {c.code}), c.rx) << int(c.code);
    }
}

TEST(EventLog, LabelsByStateDuringDownloads) {
    LinkState state;
    // Once the download is active, the label follows the state and no longer the code; code 4
    // alone would give "(System Read) ".
    DownloadSessionWriter(state.download).set_active(true);
    const std::pair<DownloadState, const char*> cases[] = {
        {DownloadState::ENTERED_PROG_MODE, "(Enter Prog Mode) "},
        {DownloadState::ERASE_SENT, "(E Send) "},
        {DownloadState::ERASE_ACK_1_EXPECTED, "(Erase ACK1 Expected) "},
        {DownloadState::ERASE_ACK_2_EXPECTED, "(Erase ACK2 Expected) "},
        {DownloadState::PROG_SENT, "(PROG Send) "},
        {DownloadState::S_REC_SENT, "(S_REC Send) "},
        {DownloadState::RST_SENT, "(RST Send) "},
        {DownloadState::ENTR_SENT, "(ENTR Send) "},
    };
    for (const auto& [download_state, label] : cases) {
        DownloadSessionWriter(state.download).enter(download_state);
        EXPECT_EQ(tx_label(state, {4}), label);
        EXPECT_EQ(rx_label(state, {4}), label);
    }
    DownloadSessionWriter(state.download).enter(DownloadState::AWAIT_BOOT_SEC_RESP);
    EXPECT_EQ(tx_label(state, {4}),
              " (??? UNKNOWN DOWNLOAD STATE?"
              "?) ");
    EXPECT_EQ(rx_label(state, {4}),
              "(?? UNKNOW RX DOWNLOAD MODE ?"
              "?) ");
}

class EventLogLines : public ::testing::Test, public testing::VirtualConsole {
protected:
    // 14 * 3600 + 5 * 60 + 9 seconds sets the clock to 14:05:09, the stamp that appears in the
    // lines.
    EventLogLines() : VirtualConsole(14 * 3600 + 5 * 60 + 9) {}
    const ListItems& lines() { return console.main.DebugLog.items(); }
};

TEST_F(EventLogLines, EveryLineFormat) {
    log_tx(console, {4, 0, 4});
    log_rx(console, {5, 2, 0, 7, 0, 0}, 3);
    log_message(console, "Response Timeout-2");
    // log_line adds no time stamp, while the list's own text stays the fixed prompt.
    log_line(console, "SNMP value");
    EXPECT_EQ(lines(), (ListItems{"14:05:09 TX: (System Read) -4-0-4", "14:05:09 RX: (Port Read) -5-2-0-7",
                                  "14:05:09 Response Timeout-2", "SNMP value"}));
    EXPECT_EQ(console.main.DebugLog.text(), "Drop down to see the log");
}

TEST_F(EventLogLines, KeepsTheNewestTenThousandLines) {
    // Five lines over the cap push out the oldest five, so the list starts at "5".
    for (int i = 0; i < 10005; ++i) log_line(console, std::to_string(i));
    ASSERT_EQ(lines().size(), 10000U);
    EXPECT_EQ(lines().front(), "5");
    EXPECT_EQ(lines().back(), "10004");
}

TEST_F(EventLogLines, ClearLogEmptiesTheList) {
    console.main.ClearDebugLog.click();
    EXPECT_TRUE(lines().empty());
    log_line(console, "a");
    console.main.ClearDebugLog.click();
    EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace talvern

/*
 * Drives the linked console into each download state with a scripted bootloader that answers the
 * console's writes from a fixed dialogue and then goes silent. Each case then checks that the
 * state ends exactly at its interval, with its own message. A case takes the first few answers of
 * the dialogue, plus an optional extra one, so the console stops in the state under test. The
 * scripted hub holds serial slot 1 only for its lifetime. After the time-out the download is over
 * and nothing more is written, except in EOF_SENT, where the wait ends by sending RST and the
 * download goes on.
 */
#include <gtest/gtest.h>

#include <deque>

#include "core/download/download_states.h"
#include "linked_console.h"
#include "support/srec_text.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::Micros;
using testing::second;
// Times are in microseconds, so 100 * ms is 100000.
constexpr Micros ms = 1000;

// A bootloader that answers each write with the next scripted answer, keeps
// silent once its script has run out, and notes when each write reached it.
class ScriptedBootloader : public sim::SerialPeer {
public:
    // One write as the hub received it, with the loop time it arrived, so a test can check both
    // what was last heard and whether anything came later.
    struct Write {
        std::string text;
        Micros at;
    };
    // The constructor attaches to slot 1 and the destructor attaches nullptr, so the rig holds no
    // pointer to the hub once it is gone.
    ScriptedBootloader(sim::VirtualPlatform& rig, std::deque<std::string> answers)
        : rig_(rig), answers_(std::move(answers)) {
        rig_.serial.attach(1, this);
    }
    ~ScriptedBootloader() override { rig_.serial.attach(1, nullptr); }
    // Every write is recorded, even after the script has run out, which is how the tests see that
    // the console stopped writing; each write draws at most one answer, taken from the front.
    void on_bytes(const Bytes& bytes) override {
        written.push_back({std::string(bytes.begin(), bytes.end()), rig_.loop.now()});
        if (answers_.empty()) return;
        rig_.serial.send_to_console(Bytes(answers_.front().begin(), answers_.front().end()));
        answers_.pop_front();
    }
    std::vector<Write> written;

private:
    sim::VirtualPlatform& rig_;
    std::deque<std::string> answers_;
};

// Built with an explicit length because it holds zero bytes, where a plain C-string constructor
// would stop.
const std::string report("\x0C\x00\x00\x0C", 4);

// The hub's answers through a whole download of a two-line file.
const std::vector<std::string> dialogue{report + "TPE\r\n", "TOE\r\nTE\r\nTPE\r\n", "TOP\r\n", "T*\r\n", "TP\r\n"};
// Also sized explicitly for its zero byte; it is the last write the hub hears in the two cases
// that stop before any dialogue answer.
const std::string swDownload("\x0C\x00\x0C", 3);
// The file's two lines: S_REC_SENT expects line1 as the hub's last write, and EOF_SENT expects
// line2.
const std::string line1 = "S11F00007C0802A6900100049421FFF07C6C1B787C8C23783C6000003863000026";
const std::string line2 = "S9030000FC";

struct Case {
    const char* what;
    bool entr;               // started with "ENTR" instead of "Download "
    std::size_t answered;    // answers of the dialogue the hub gives
    std::string then;        // one more answer, then the hub is silent
    DownloadState state;     // the state it falls silent in
    std::string last_heard;  // the console's last write the hub gets
    // Checked as a one-millisecond window: no message at timeout minus 1 ms, and exactly one
    // message at timeout.
    Micros timeout;
    std::string message;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DownloadTimeoutTest : public ::testing::TestWithParam<Case> {
protected:
    // Links the console and waits up to 5 seconds for the serial link to be idle, so no linking
    // exchange is still under way when the scripted hub attaches.
    DownloadTimeoutTest() {
        linked.link();
        linked.rig.loop.run_until([this] { return !linked.state.serial_link.busy(); }, 5 * second);
    }
    std::size_t messages() const { return linked.rig.host.messages().size(); }

    LinkedConsole linked;
};

TEST_P(DownloadTimeoutTest, TheSilentStateEndsAtItsIntervalWithItsMessage) {
    const Case& c = GetParam();
    // For example, ERASE_ACK1 takes answered = 1 and then "TOE\r\n", giving the script {report +
    // "TPE\r\n", "TOE\r\n"}, so the hub goes silent while the second erase acknowledgement is
    // awaited.
    std::deque<std::string> answers(dialogue.begin(), dialogue.begin() + static_cast<long>(c.answered));
    if (!c.then.empty()) answers.push_back(c.then);
    ScriptedBootloader hub(linked.rig, answers);
    const auto file = linked.rig.folder / "two.s99";
    testing::write_lines(file, {line1, line2});
    linked.rig.host.choose_next_file(file.string());
    (c.entr ? linked.form.button_bsl_entr_cmd : linked.form.sw_download_button).click();
    // The message count is taken once the state is reached, so only messages after that moment
    // count against the interval.
    ASSERT_TRUE(linked.rig.loop.run_until([&] { return linked.state.download.state() == c.state; }, 30 * second));
    const std::size_t shown = messages();

    // Just short of the interval the download must still be active, with nothing shown, and the
    // hub must last have heard the case's write.
    linked.rig.loop.run_for(c.timeout - ms);
    EXPECT_EQ(messages(), shown) << "a message before the interval";
    EXPECT_TRUE(linked.state.download.active());
    ASSERT_FALSE(hub.written.empty());
    EXPECT_EQ(hub.written.back().text, c.last_heard);
    const std::size_t writes = hub.written.size();

    // The last millisecond crosses the interval and must add exactly one message.
    linked.rig.loop.run_for(ms);
    ASSERT_EQ(messages(), shown + 1);
    EXPECT_EQ(linked.rig.host.messages().back().text, c.message);
    // EOF_SENT's interval is a planned wait rather than a failure, so it is followed by a single
    // RST write and the state RST_SENT.
    if (c.state == DownloadState::EOF_SENT) {
        // The wait is over: the reset goes out and the telemetry is awaited.
        linked.rig.loop.run_for(10 * ms);
        ASSERT_EQ(hub.written.size(), writes + 1);
        EXPECT_EQ(hub.written.back().text, "RST");
        EXPECT_EQ(linked.state.download.state(), DownloadState::RST_SENT);
        EXPECT_TRUE(linked.state.download.active());
        return;
    }
    EXPECT_FALSE(linked.state.download.active());
    EXPECT_TRUE(linked.form.sw_download_button.enabled());
    linked.form.Timer1.set_enabled(false);  // the poll that comes back is no part of the dialogue
    // A further second with no new writes shows that the dialogue really ended.
    linked.rig.loop.run_for(second);
    EXPECT_EQ(hub.written.size(), writes) << "the dialogue went on after its time-out";
}

// ERASE_ACK2 sends both acknowledgements in one answer, and ENTR_SENT starts from the ENTR button
// with no answers at all; tests are named after each case's what.
INSTANTIATE_TEST_SUITE_P(
    States, DownloadTimeoutTest,
    ::testing::Values(Case{"ENTERED_PROG_MODE", false, 0, "", DownloadState::ENTERED_PROG_MODE, swDownload, 100 * ms,
                           "Timeout 100msec : FW state = ENTERED_PROG_MODE, Expected OK Report"},
                      Case{"AWAIT_BOOT_SEC_RESP", false, 0, report, DownloadState::AWAIT_BOOT_SEC_RESP, swDownload,
                           100 * ms, "Timeout 100msec : FW state = AWAIT_BOOT_SEC_RESP, Expected 'TPE\\r\\n'"},
                      Case{"ERASE_SENT", false, 1, "", DownloadState::ERASE_SENT, "E", 100 * ms,
                           "Timeout 100msec : FW state = ERASE_SENT, Expected 'TOE\\r\\n'"},
                      Case{"ERASE_ACK1", false, 1, "TOE\r\n", DownloadState::ERASE_ACK_1_EXPECTED, "E", 5000 * ms,
                           "Timeout 5 sec : FW state = ERASE_ACK1_EXPECTED, Expected 'TE\\r\\n'"},
                      Case{"ERASE_ACK2", false, 1, "TOE\r\nTE\r\n", DownloadState::ERASE_ACK_2_EXPECTED, "E", 100 * ms,
                           "Timeout 100msec : FW state = ERASE_ACK2_EXPECTED, Expected 'TPE\\r\\n'"},
                      Case{"PROG_SENT", false, 2, "", DownloadState::PROG_SENT, "P", 100 * ms,
                           "Timeout 100msec : FW state = PROG_SENT, Expected 'TOP\\r\\n'"},
                      Case{"S_REC_SENT", false, 3, "", DownloadState::S_REC_SENT, line1, 1000 * ms,
                           "Timeout 100msec : FW state = S_REC_SENT, Expected 'T*\\r\\n'"},
                      Case{"EOF_SENT", false, 5, "", DownloadState::EOF_SENT, line2, 400 * ms,
                           "EOF_SENT: Sending RST msg after 400 msec"},
                      Case{"RST_SENT", false, 5, "", DownloadState::RST_SENT, "RST", 10000 * ms,
                           "Timeout 10 sec: RST_SENT. Expected System Status Telemetry message"},
                      Case{"ENTR_SENT", true, 0, "", DownloadState::ENTR_SENT, "ENTR", 100 * ms,
                           "Timeout 100msec: ENTR_SENT. Expected 'TPE\\r\\n'"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace talvern

/*
 * Tests the firmware download: the console's dialogue with the hub's bootloader, started either
 * from SW Download or from BSL ENTR, plus its file checks, timeouts, refusals and how the
 * operator's controls come back afterwards. DownloadConsole wires a VirtualPlatform to a
 * WiredConsole, links on COM1 and waits for the first sweep to end. DownloadTest adds a VirtualHub
 * whose trace records what the bootloader received and when. ScriptedDevice takes port 1 over with
 * canned answers so the parameterised cases can stop the dialogue at any step. Each test queues a
 * file with host.choose_next_file before clicking, runs the loop until the download is inactive,
 * then checks messages, bytes and expect_controls_back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/download/download_controls.h"
#include "core/download/download_machine.h"
#include "core/serial/frames.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/srec_text.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using Micros = sim::VirtualEventLoop::Micros;
// Virtual time is in microseconds, so one second is a million.
constexpr Micros second = 1'000'000;
const std::string downloadTitle = "Talvern KRV824 GUI";
const std::string blinkText = "DOWNLOAD                  IN     PROGRESS";

// One char per byte in both directions, so binary strings with embedded zero bytes, such as
// report, survive the conversion.
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A small firmware file: header, three data records, count, termination.
const std::vector<std::string> firmware{
    "S00F000068656C6C6F202020202000003C",
    "S11F00007C0802A6900100049421FFF07C6C1B787C8C23783C6000003863000026",
    "S11F001C4BFFFFE5398000007D83637880010014382100107C0803A64E800020E9",
    "S111003848656C6C6F20776F726C642E0A0042",
    "S5030003F9",
    "S9030000FC",
};

// The data of the file's S1 records, written out: address -> byte.
std::map<std::uint32_t, std::uint8_t> firmware_image() {
    // The data fields of the file's S1 records at their load addresses; these must change together
    // with firmware.
    const std::vector<std::pair<std::uint32_t, std::string>> data{
        {0x0000, "7C0802A6900100049421FFF07C6C1B787C8C23783C60000038630000"},
        {0x001C, "4BFFFFE5398000007D83637880010014382100107C0803A64E800020"},
        {0x0038, "48656C6C6F20776F726C642E0A00"},
    };
    // Keyed by address, so comparing with the bootloader's image checks every byte at its own
    // place.
    std::map<std::uint32_t, std::uint8_t> image;
    // Each hex pair becomes one byte at address + i/2: the pair at i = 2 of the second row lands
    // at 0x001D.
    for (const auto& [address, hex] : data)
        for (std::size_t i = 0; i < hex.size(); i += 2)
            image[address + static_cast<std::uint32_t>(i / 2)] =
                static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return image;
}

// The console linked to a device on COM1 and idle after its first sweep.
class DownloadConsole {
public:
    // Made before the console, so that they outlive its controls' listeners.
    std::vector<std::string> blinks;    // the blinking label's captions in turn
    std::vector<std::string> progress;  // the progress line's captions in turn

    // The SelectLink handler must be registered before load_main_window opens that dialog; it
    // picks the first port and confirms.
    void link() {
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        load_main_window(console);
        idle();
    }
    void idle() {
        // Waits up to 5 s for the serial link to go idle; on timeout the assertion fails this
        // helper.
        ASSERT_TRUE(rig.loop.run_until([this] { return !state.serial_link.busy(); }, 5 * second));
        // Discards the bytes and DebugLog lines written while linking, so later checks see only
        // what the test itself caused.
        rig.serial.take_written();
        form.DebugLog.clear();
    }
    std::string file(const std::string& name, const std::vector<std::string>& lines,
                     const std::string& ending = "\r\n") {
        // Writes the lines with the given ending into the rig's folder and returns the path, ready
        // for choose_next_file.
        const auto path = rig.folder / name;
        testing::write_lines(path, lines, ending);
        return path.string();
    }
    bool finished(Micros limit = 30 * second) {
        // True once the download is inactive; false if limit passes first.
        return rig.loop.run_until([this] { return !state.download.active(); }, limit);
    }
    std::vector<std::string> message_texts() const {
        std::vector<std::string> out;
        for (const auto& m : rig.host.messages()) out.push_back(m.text);
        return out;
    }
    // Pulls the "(label) " that follows direction in each DebugLog line, keeping one entry per run
    // of repeats, so the many S_REC lines give a single "(S_REC Send) ".
    std::vector<std::string> log_labels(const std::string& direction) const {
        std::vector<std::string> out;
        for (const std::string& line : form.DebugLog.items()) {
            const auto at = line.find(direction + " (");
            if (at == std::string::npos) continue;
            const auto close = line.find(") ", at);
            // For direction "TX:", from is at + 4, the "(" just after "TX: ", and the length stops
            // after ") ", so the label keeps its trailing space.
            const auto from = at + direction.size() + 1;
            std::string label = line.substr(from, close + 2 - from);
            if (out.empty() || out.back() != label) out.push_back(label);
        }
        return out;
    }
    // The operator has every control back and the console watches the link again.
    void expect_controls_back() const {
        EXPECT_FALSE(state.download.active());
        EXPECT_TRUE(form.sw_download_button.enabled());
        EXPECT_TRUE(form.button_bsl_entr_cmd.enabled());
        EXPECT_TRUE(form.TX_PRT_CTRL.enabled());
        EXPECT_TRUE(form.PORT_SYS_MGMNT_2[23].enabled());
        EXPECT_TRUE(form.Interval_Update.checked());
        EXPECT_TRUE(form.Timer1.enabled());
        EXPECT_TRUE(form.Timer2.enabled());
        EXPECT_FALSE(form.download_timer.enabled());
        EXPECT_FALSE(state.link_watch_paused);
        EXPECT_TRUE(form.SwitchList.visible());
        EXPECT_EQ(form.label_download_message.caption(), "");
    }

    sim::VirtualPlatform rig;
    // Members are built in declaration order: rig must exist before console takes rig.platform(),
    // and state and form bind to the finished console.
    testing::WiredConsole console{rig.platform()};
    LinkState& state = console.state;
    MainForm& form = console.main;
};

class DownloadTest : public ::testing::Test, public DownloadConsole {
protected:
    // The DownloadConsole base, and with it rig, is built before hub; the trace is hooked before
    // link(), so the linking traffic is traced too.
    explicit DownloadTest(const sim::ResponderOptions& options = {}) : hub(rig.loop, rig.serial, 1, {}, options) {
        hub.responder().set_trace([this](const sim::TraceEntry& entry) { trace.push_back(entry); });
        link();
    }
    // The records the bootloader received, in order.
    std::vector<std::string> records_received() const {
        std::vector<std::string> out;
        // Keeps only what the bootloader received as "boot record", as text, in arrival order.
        for (const auto& entry : trace)
            if (entry.kind == sim::TraceEntry::Kind::received && entry.what == "boot record")
                out.push_back(text_of(entry.bytes));
        return out;
    }
    Micros time_of(sim::TraceEntry::Kind kind, const std::string& what) const {
        // Returns the time of the first matching entry, or -1 when there is none.
        for (const auto& entry : trace)
            if (entry.kind == kind && entry.what == what) return entry.time;
        return -1;
    }

    sim::VirtualHub hub;
    std::vector<sim::TraceEntry> trace;
};

TEST_F(DownloadTest, FromTheApplicationTheHubGetsEveryRecordAndRestartsWithIt) {
    // Each caption change is recorded, so the blinking and the progress can be checked in order
    // afterwards.
    form.label_download_message.add_listener([this] { blinks.push_back(form.label_download_message.caption()); });
    form.download_progress.add_listener([this] { progress.push_back(form.download_progress.caption()); });
    rig.host.choose_next_file(file("hub.s99", firmware));
    form.sw_download_button.click();
    // The click disables the controls and auto-refresh at once, before the loop runs.
    EXPECT_FALSE(form.TX_PRT_CTRL.enabled());
    EXPECT_FALSE(form.Interval_Update.checked());
    // Stops at RST_SENT so the waiting form and the countdown can be seen before the download
    // ends.
    ASSERT_TRUE(rig.loop.run_until([this] { return state.download.state() == DownloadState::RST_SENT; }, 30 * second));
    EXPECT_TRUE(console.waiting.visible());
    EXPECT_EQ(console.waiting.Label1.caption(), "Successful !! Please Wait 15 sec.");
    EXPECT_EQ(console.waiting.Text1.text(), "15 Sec.");
    // The countdown holds 16 ticks while the text shows 15 seconds.
    EXPECT_EQ(state.countdown.ticks_left(), 16);
    ASSERT_TRUE(finished());

    EXPECT_EQ(hub.responder().bootloader().image(), firmware_image());
    EXPECT_EQ(records_received(), firmware);
    EXPECT_EQ(hub.responder().mode(), sim::HubResponder::Mode::application);
    EXPECT_EQ(message_texts(),
              (std::vector<std::string>{"Download will start soon. All other activities will be disabled. "
                                        "Please select the download file.",
                                        "EOF_SENT: Sending RST msg after 400 msec"}));
    EXPECT_EQ(rig.host.messages()[0].title, downloadTitle);
    EXPECT_EQ(log_labels("TX:"), (std::vector<std::string>{"(Enter Prog Mode) ", "(E Send) ", "(PROG Send) ",
                                                           "(S_REC Send) ", "(RST Send) "}));
    // The bootloader's answer to the Enter Prog Mode request is logged under the unknown-reply
    // label between the two known labels.
    EXPECT_EQ(log_labels("RX:"),
              (std::vector<std::string>{"(Enter Prog Mode) ",
                                        "(?? UNKNOW RX DOWNLOAD MODE ?"
                                        "?) ",
                                        "(E Send) ", "(Erase ACK1 Expected) ", "(Erase ACK2 Expected) ", "(PROG Send) ",
                                        "(S_REC Send) ", "(RST Send) "}));
    // The reset goes out 400 ms after the bootloader has the whole image.
    const Micros tp = time_of(sim::TraceEntry::Kind::sent, "boot TP");
    // Measured from the bootloader's TP answer to its receipt of RST; the window is 400 ms to just
    // under 410 ms.
    const Micros rst = time_of(sim::TraceEntry::Kind::received, "boot RST");
    EXPECT_GE(rst - tp, 400'000);
    EXPECT_LT(rst - tp, 410'000);
    expect_controls_back();
    EXPECT_EQ(progress.front(), "Sending line 1 of 6");
    EXPECT_EQ(progress[progress.size() - 2], "Sending line 6 of 6");
    ASSERT_GE(blinks.size(), 4U);
    // Even entries show blinkText and odd ones are empty; the last entry is left unchecked.
    for (std::size_t i = 0; i + 1 < blinks.size(); ++i) EXPECT_EQ(blinks[i], i % 2 == 0 ? blinkText : "") << i;
}

TEST_F(DownloadTest, FromTheBootloaderEntrStartsTheDialogue) {
    // The hub runs its bootloader, which answers no poll.
    form.Timer1.set_enabled(false);
    // Fed straight to the hub, so it runs its bootloader before the button is clicked.
    hub.on_bytes(bytes_of("ENTR"));
    rig.loop.run_for(100'000);
    std::vector<std::string> lines = firmware;
    // The file also uses bare "\n" endings and an upper-case extension; the received records still
    // equal firmware exactly.
    lines.insert(lines.begin() + 2, "");  // an empty line holds nothing to send
    rig.host.choose_next_file(file("hub.S99", lines, "\n"));
    form.button_bsl_entr_cmd.click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(hub.responder().bootloader().image(), firmware_image());
    EXPECT_EQ(records_received(), firmware);
    const auto messages = message_texts();
    // Three messages; only the first two are checked here.
    ASSERT_EQ(messages.size(), 3U);
    EXPECT_EQ(messages[0],
              "Sending BSL ENTR Command. All other activities will be disabled. Please select the download file.");
    EXPECT_EQ(messages[1], "Download file " + (rig.folder / "hub.S99").string() + " selected");
    // The bootloader runs: the download starts from ENTR, not from the SW Download request.
    const auto sent = log_labels("TX:");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "(ENTR Send) "), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "(Enter Prog Mode) "), sent.end());
    expect_controls_back();
}

TEST_F(DownloadTest, TheDialogOffersTwoEntriesWithTheS99OnePreselected) {
    form.button_bsl_entr_cmd.click();  // cancelled: no file
    ASSERT_EQ(rig.host.file_requests().size(), 1U);
    const OpenFileRequest& request = rig.host.file_requests()[0];
    // Two filter entries; index 2 is the s99 one, so that entry is preselected.
    EXPECT_EQ(request.filter, " SW download s19 files(*.s19) |*.s19| SW download s99 files(*.s99) |*.S99|");
    EXPECT_EQ(request.filter_index, 2);
    EXPECT_EQ(request.default_extension, "s99");
    // Cancelling the file dialog leaves the port untouched.
    EXPECT_TRUE(rig.serial.take_written().empty());
    expect_controls_back();
}

TEST_F(DownloadTest, ABusyLinkRefusesTheDownload) {
    // Auto-refresh is turned off, so the System Read built next is the only request keeping the
    // link busy.
    form.Interval_Update.set_value(vbUnchecked);
    build_system_read(console);
    // Drops that request's bytes, so the check below sees only what the download might have
    // written.
    rig.serial.take_written();
    rig.host.choose_next_file(file("hub.s99", firmware));
    form.sw_download_button.click();
    EXPECT_EQ(rig.host.messages().back().text, "Channel Busy...Try Again");
    EXPECT_EQ(rig.host.messages().back().title, downloadTitle);
    EXPECT_TRUE(rig.serial.take_written().empty());
    expect_controls_back();
}

TEST_F(DownloadTest, ABadLineStopsTheDownloadBeforeAnythingIsSentUnlessTheOperatorSendsItAnyway) {
    auto lines = testing::make_firmware(60).lines;
    std::string& bad = lines[49];
    bad.back() = bad.back() == '0' ? '1' : '0';
    const std::string path = file("bad.s99", lines);
    rig.host.choose_next_file(path);
    form.sw_download_button.click();
    const std::string question = rig.host.messages().back().text;
    // rfind(prefix, 0) == 0 tests that the question starts with the prefix; the checksum values
    // after it are not compared.
    EXPECT_EQ(question.rfind("Line 50 of " + path + " is not a proper S-record: its checksum is ", 0), 0U) << question;
    EXPECT_FALSE(state.download.active());
    rig.loop.run_for(second);
    EXPECT_TRUE(rig.serial.take_written().empty());
    expect_controls_back();

    rig.host.choose_next_file(path);
    // The answers are queued in the order the messages appear: first the start notice, then the
    // question about the bad line.
    rig.host.answer_next_message(MessageAnswer::ok);   // "Download will start soon..."
    rig.host.answer_next_message(MessageAnswer::yes);  // send it anyway
    form.sw_download_button.click();
    ASSERT_TRUE(finished());
    // The bootloader refuses line 50 as it is: the console sent it unchanged.
    const std::vector<std::string> sent(lines.begin(), lines.begin() + 50);
    EXPECT_EQ(records_received(), sent);
    EXPECT_EQ(rig.host.messages().back().text,
              "Invalid reply : FW state = S_REC_SENT, Expected ->T*\\r\\n  Rcved -> C\r\n");
    expect_controls_back();
}

class ShortFileTest : public DownloadTest {
protected:
    // Sends `lines` anyway after the check's question.
    void send_anyway(const std::vector<std::string>& lines) {
        rig.host.choose_next_file(file("short.s99", lines));
        rig.host.answer_next_message(MessageAnswer::ok);
        rig.host.answer_next_message(MessageAnswer::yes);
        form.sw_download_button.click();
        ASSERT_TRUE(finished());
        const auto messages = message_texts();
        // Start notice, the bad-file question, the end-of-file message, then the timeout waiting
        // for the bootloader's next reply.
        ASSERT_EQ(messages.size(), 4U);
        EXPECT_EQ(messages[2], "EOF found. Either Empty file or Firmware could not detect the End of S Records");
        EXPECT_EQ(messages[3], "Timeout 100msec : FW state = S_REC_SENT, Expected 'T*\\r\\n'");
        expect_controls_back();
    }
};

TEST_F(ShortFileTest, AFileWithoutTerminationRecordShowsTheEndOfFileMessageAfterItsLastLine) {
    // Drops the termination record, leaving five lines.
    const std::vector<std::string> lines(firmware.begin(), firmware.end() - 1);
    send_anyway(lines);
    EXPECT_EQ(records_received(), lines);
}

TEST_F(ShortFileTest, AnEmptyFileShowsTheEndOfFileMessageOnItsFirstLine) {
    send_anyway({});
    EXPECT_TRUE(records_received().empty());
}

class NeedsProgrammingTest : public DownloadTest {
protected:
    // The responder starts with its needs-programming flag set.
    NeedsProgrammingTest() : DownloadTest({.needs_programming = true}) {}
    // The hub restarts on its own while the console polls it and comes back
    // in its bootloader: the console offers the download within 2 s of the
    // hub's telemetry, and never reports the hub as lost meanwhile.
    void hub_restarts() {
        // Records when the first message opens, in virtual time.
        rig.host.while_message_open = [this](const std::string&) {
            if (prompt_at < 0) prompt_at = rig.loop.now();
        };
        rig.loop.run_for(second / 3);  // in the middle of a read sweep
        hub.responder().restart();
        // A message must appear within 10 s of the restart.
        ASSERT_TRUE(rig.loop.run_until([this] { return !rig.host.messages().empty(); }, 10 * second));
        const Micros telemetry_at = time_of(sim::TraceEntry::Kind::sent, "Telemetry");
        ASSERT_GE(telemetry_at, 0);
        EXPECT_LE(prompt_at - telemetry_at, 2 * second);
        const auto& forms = rig.host.modal_forms();
        // The restart must never be treated as a lost link.
        EXPECT_EQ(std::count(forms.begin(), forms.end(), "DisConnectDialog"), 0);
    }

    Micros prompt_at = -1;
};

TEST_F(NeedsProgrammingTest, OkChoosesAFileAndDownloadsFromEntr) {
    rig.host.choose_next_file(file("hub.s99", firmware));
    hub_restarts();
    ASSERT_TRUE(finished());
    const auto messages = message_texts();
    ASSERT_GE(messages.size(), 3U);
    EXPECT_EQ(messages[0], "Needs Programming bit =1 . Download Process will be Started.");
    EXPECT_EQ(messages[1], "Download will RESTART soon. Please re-select a proper download file.");
    EXPECT_EQ(messages[2], "Download file " + (rig.folder / "hub.s99").string() + " selected");
    // The bootloader runs: the download starts from ENTR, not from the SW Download request.
    const auto sent = log_labels("TX:");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "(ENTR Send) "), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "(Enter Prog Mode) "), sent.end());
    EXPECT_EQ(hub.responder().bootloader().image(), firmware_image());
    EXPECT_FALSE(hub.responder().needs_programming());
    expect_controls_back();
}

TEST_F(NeedsProgrammingTest, CancelStopsTheDownload) {
    // Cancel answers the needs-programming notice, the first message shown.
    rig.host.answer_next_message(MessageAnswer::cancel);
    hub_restarts();
    EXPECT_EQ(message_texts(), (std::vector<std::string>{"Needs Programming bit =1 . Download Process will be Started.",
                                                         "Download stopped !!!"}));
    // After a cancel no file dialog is opened.
    EXPECT_TRUE(rig.host.file_requests().empty());
    expect_controls_back();
}

// A device that answers each write of the console with the next scripted
// answer, and stays silent once its script has run out.
class ScriptedDevice : public sim::SerialPeer {
public:
    // Attaching to port 1 replaces whatever peer was there, such as a VirtualHub built before it;
    // the destructor detaches it again.
    ScriptedDevice(sim::VirtualSerialPort& serial, std::vector<std::string> answers, bool at_once = false)
        : serial_(serial), answers_(answers.begin(), answers.end()), at_once_(at_once) {
        serial_.attach(1, this);
    }
    ~ScriptedDevice() override { serial_.attach(1, nullptr); }
    // Records every write as text and answers it with the next scripted answer; once the script is
    // used up, writes are still recorded but get no reply.
    void on_bytes(const Bytes& bytes) override {
        written.push_back(text_of(bytes));
        if (answers_.empty()) return;
        // at_once uses send_to_console_at_once, and otherwise send_to_console.
        if (at_once_) {
            serial_.send_to_console_at_once(bytes_of(answers_.front()));
        } else {
            serial_.send_to_console(bytes_of(answers_.front()));
        }
        answers_.pop_front();
    }
    std::vector<std::string> written;

private:
    sim::VirtualSerialPort& serial_;
    std::deque<std::string> answers_;
    bool at_once_;
};

// Four bytes, given with explicit lengths because they contain zero bytes.
const std::string report("\x0C\x00\x00\x0C", 4);
const std::string telemetry_ok("\x03\xFF\x00\x23\x13\x18\x00\x00\x00\x00\x00\x00\x00\x01\x50", 15);
// Differs from telemetry_ok only in its last byte.
const std::string telemetry_bad_sum("\x03\xFF\x00\x23\x13\x18\x00\x00\x00\x00\x00\x00\x00\x01\x51", 15);

// The answers of a whole download of a two-line file, from SW Download to the telemetry.
const std::vector<std::string> whole_dialogue{report + "TPE\r\n", "TOE\r\nTE\r\nTPE\r\n", "TOP\r\n", "T*\r\n", "TP\r\n",
                                              telemetry_ok};

struct Case {
    const char* what;
    bool entr;                          // started with "ENTR" instead of "Download "
    std::size_t answered;               // answers of whole_dialogue given before the change
    std::vector<std::string> then;      // answers that follow them
    std::vector<std::string> messages;  // the last messages shown
};

class ScriptedDownloadTest : public ::testing::TestWithParam<Case>, public DownloadConsole {};

TEST_P(ScriptedDownloadTest, EndsWithItsMessageAndGivesTheControlsBack) {
    const Case& c = GetParam();
    // The hub lets link() succeed; the ScriptedDevice made below takes port 1 over from it for the
    // download.
    sim::VirtualHub hub(rig.loop, rig.serial, 1);
    link();
    // For "erased" (answered 1, then "TOE\r\n"), the device answers report + "TPE\r\n", then
    // "TOE\r\n", then stays silent, so the console times out waiting for TE.
    std::vector<std::string> answers(whole_dialogue.begin(), whole_dialogue.begin() + static_cast<long>(c.answered));
    answers.insert(answers.end(), c.then.begin(), c.then.end());
    // An ENTR start gets no report, so the first answer keeps only its "TPE\r\n".
    if (c.entr && c.answered > 0) answers.front() = answers.front().substr(report.size());
    ScriptedDevice device(rig.serial, answers);
    // A two-line file: one data record and the termination record.
    rig.host.choose_next_file(file("two.s99", {firmware[1], firmware.back()}));
    (c.entr ? form.button_bsl_entr_cmd : form.sw_download_button).click();
    ASSERT_TRUE(finished());
    const auto shown = message_texts();
    ASSERT_GE(shown.size(), c.messages.size());
    // Compares only the last c.messages.size() messages shown; earlier ones are ignored.
    EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<long>(c.messages.size()), shown.end()), c.messages);
    expect_controls_back();
}

const std::string eof = "EOF_SENT: Sending RST msg after 400 msec";

// Each answer is in the buffer whole when the console reads: "TE" and the
// "TPE" right behind it still go to their own states.
TEST(DownloadChunks, RepliesThatArriveTogetherAreReadOneAtATime) {
    DownloadConsole c;
    sim::VirtualHub hub(c.rig.loop, c.rig.serial, 1);
    c.link();
    // With at_once, several answers can already sit in the input buffer together when the console
    // reads.
    ScriptedDevice device(c.rig.serial, whole_dialogue, true);
    c.rig.host.choose_next_file(c.file("two.s99", {firmware[1], firmware.back()}));
    c.form.sw_download_button.click();
    ASSERT_TRUE(c.finished());
    EXPECT_EQ(c.message_texts().back(), eof);
    EXPECT_EQ(device.written.back(), "RST");
    c.expect_controls_back();
    // Nothing is left unread in the console's input.
    EXPECT_EQ(c.rig.serial.input_len(), 0);
}

// The bootloader's commands and the file's lines go out as their characters
// alone: no line terminator, no checksum.
TEST(DownloadChunks, CommandsAndRecordsGoOutAsTheirCharactersAlone) {
    DownloadConsole c;
    sim::VirtualHub hub(c.rig.loop, c.rig.serial, 1);
    c.link();
    ScriptedDevice device(c.rig.serial, whole_dialogue);
    c.rig.host.choose_next_file(c.file("two.s99", {firmware[1], "S9030000FC"}));
    c.form.sw_download_button.click();
    ASSERT_TRUE(c.finished());
    EXPECT_EQ(device.written,
              (std::vector<std::string>{std::string("\x0C\x00\x0C", 3), "E", "P", firmware[1], "S9030000FC", "RST"}));
}

TEST(DownloadMessages, AChunkWhileTheEndOfImageMessageIsOpenDoesNotReachTheDialogue) {
    DownloadConsole c;
    sim::VirtualHub hub(c.rig.loop, c.rig.serial, 1);
    c.link();
    ScriptedDevice device(c.rig.serial, whole_dialogue);
    // While the end-of-image message is open, a stray T*\r\n arrives and 50 ms of loop run; only
    // one RST may still be written.
    c.rig.host.while_message_open = [&c](const std::string& text) {
        if (text != eof) return;
        c.rig.serial.send_to_console(bytes_of("T*\r\n"));
        c.rig.loop.run_for(50'000);
    };
    c.rig.host.choose_next_file(c.file("two.s99", {firmware[1], firmware.back()}));
    c.form.sw_download_button.click();
    ASSERT_TRUE(c.finished());
    EXPECT_EQ(c.message_texts().back(), eof);
    EXPECT_EQ(std::count(device.written.begin(), device.written.end(), "RST"), 1);
    c.expect_controls_back();
}

// Outside a download, the telemetry of a hub that restarted with good
// firmware gives the operator's controls back and turns auto-refresh on;
// nothing else changes.
TEST(StatusTelemetry, AHubThatNeedsNoProgrammingGetsTheControlsBackAndItsSettingsReloaded) {
    DownloadConsole c;
    sim::VirtualHub hub(c.rig.loop, c.rig.serial, 1);
    c.link();
    // Stops the GUI activity first, so the test can see the telemetry enable the controls again.
    stop_gui_activity(c.console);
    // Filling with 255 makes the reset of entry 23 to 0 visible.
    c.state.port_settings_loaded.fill(255);
    c.rig.serial.send_to_console(bytes_of(telemetry_ok));
    c.rig.loop.run_for(400'000);  // past the time a reply would be overdue
    EXPECT_TRUE(c.form.TX_PRT_CTRL.enabled());
    EXPECT_TRUE(c.form.sw_download_button.enabled());
    EXPECT_TRUE(c.form.Interval_Update.checked());
    EXPECT_TRUE(c.form.Timer1.enabled());
    EXPECT_TRUE(c.rig.host.messages().empty());
    // The hub forgot what was not saved: the next System Read loads it all again.
    EXPECT_TRUE(c.state.settings_reload_pending);
    EXPECT_EQ(c.state.port_settings_loaded[23], 0);
    // The reload is carried out by a System Read left pending and sent within the next two
    // seconds.
    EXPECT_TRUE(c.state.serial_link.pending(Request::system_read));
    c.rig.loop.run_for(2 * second);
    const Bytes written = c.rig.serial.take_written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), 0x04);  // System Read
}

// While an action that restarted the hub itself holds the link, the hub's
// telemetry only marks its settings for reloading; the action gives the
// controls back at its end.
TEST(StatusTelemetry, DuringAnActionThatHoldsTheLinkItOnlyMarksTheReload) {
    DownloadConsole c;
    sim::VirtualHub hub(c.rig.loop, c.rig.serial, 1);
    c.link();
    stop_gui_activity(c.console);
    // Stands for an action that holds the link; the telemetry must then leave the controls as they
    // are.
    c.state.link_watch_paused = true;
    c.rig.serial.send_to_console(bytes_of(telemetry_ok));
    c.rig.loop.run_for(400'000);
    EXPECT_FALSE(c.form.TX_PRT_CTRL.enabled());
    EXPECT_TRUE(c.state.settings_reload_pending);
    // Nothing is written to the port while the link is held.
    EXPECT_TRUE(c.rig.serial.take_written().empty());
}

// Each case's last messages match how far whole_dialogue got before the device fell silent.
INSTANTIATE_TEST_SUITE_P(
    TimeOuts, ScriptedDownloadTest,
    ::testing::Values(
        Case{"report", false, 0, {}, {"Timeout 100msec : FW state = ENTERED_PROG_MODE, Expected OK Report"}},
        Case{"ready", false, 0, {report}, {"Timeout 100msec : FW state = AWAIT_BOOT_SEC_RESP, Expected 'TPE\\r\\n'"}},
        Case{"erase", false, 1, {}, {"Timeout 100msec : FW state = ERASE_SENT, Expected 'TOE\\r\\n'"}},
        Case{"erased", false, 1, {"TOE\r\n"}, {"Timeout 5 sec : FW state = ERASE_ACK1_EXPECTED, Expected 'TE\\r\\n'"}},
        Case{"ready again",
             false,
             1,
             {"TOE\r\nTE\r\n"},
             {"Timeout 100msec : FW state = ERASE_ACK2_EXPECTED, Expected 'TPE\\r\\n'"}},
        Case{"program", false, 2, {}, {"Timeout 100msec : FW state = PROG_SENT, Expected 'TOP\\r\\n'"}},
        Case{"record", false, 3, {}, {"Timeout 100msec : FW state = S_REC_SENT, Expected 'T*\\r\\n'"}},
        Case{"telemetry", false, 5, {}, {eof, "Timeout 10 sec: RST_SENT. Expected System Status Telemetry message"}},
        // A telemetry chunk is not looked at while ENTR waits for its answer.
        Case{"entr", true, 0, {telemetry_ok.substr(0, 5)}, {"Timeout 100msec: ENTR_SENT. Expected 'TPE\\r\\n'"}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "ready again" becomes
        // "ready_again".
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// Refusal names are already underscored and are used as they are.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ScriptedDownloadTest,
    ::testing::Values(
        Case{"report_error", false, 0, {std::string("\xFF\x05\x01\x04", 4)}, {"Report with error 1"}},
        // The five-byte report carries its status in byte 2.
        Case{"report_status", false, 0, {std::string("\x0C\x00\x03\x00\x0F", 5)}, {"Report with error 3"}},
        Case{"report_checksum",
             false,
             0,
             {std::string("\x0C\x00\x00\x0D", 4)},
             {"Download Report with bad checksum...????"}},
        Case{"tpe_without_lf",
             false,
             0,
             {report + "TPE\rX"},
             {"Invalid reply : FW state = AWAIT_BOOT_SEC_RESP, Expected ->TPE\\r\\n  Rcved -> PE\rX"}},
        Case{"erase_answer",
             false,
             1,
             {"TOX\r\n"},
             {"Invalid reply : FW state = ERASE_SENT, Expected ->TOE\\r\\n  Rcved -> OX\r\n"}},
        Case{"record_answer",
             false,
             3,
             {"TF\r\n"},
             {"Invalid reply : FW state = S_REC_SENT, Expected ->T*\\r\\n  Rcved -> F\r\n"}},
        Case{
            "telemetry_checksum", false, 5, {telemetry_bad_sum}, {eof, "Sys Status Telemetry msg with Wrong Checksum"}},
        // Byte 0 of a bootloader reply is not compared; a chunk in EOF_SENT
        // is reported, and the reset follows.
        Case{"any_first_byte",
             false,
             0,
             {report + "XPE\r\n", "TOE\r\nTE\r\nTPE\r\n", "TOP\r\n", "T*\r\n", "TP\r\nT*\r\n", telemetry_ok},
             {"Should not Rcv a Msg in this state. ", eof}},
        // Nor of the end-of-image reply.
        Case{"end_of_image_any_first_byte", false, 4, {"XP\r\n", telemetry_ok}, {eof}}),
    [](const auto& info) { return std::string(info.param.what); });

// The application's report to the SW Download request comes in four bytes
// (code, 0, checksum) or five (code, 0, status, checksum); either starts the
// dialogue, however it arrives and whatever follows it in the same read.
enum class Arrival { from_the_hub, with_tpe_at_once, with_tpe_byte_by_byte };

// Parameterised on (report with status byte, how the report arrives).
class ReportFormTest : public ::testing::TestWithParam<std::tuple<bool, Arrival>>, public DownloadConsole {};

TEST_P(ReportFormTest, EitherFormStartsTheDownload) {
    const auto [with_status, arrival] = GetParam();
    // With the option set, the simulated hub answers with the five-byte form.
    sim::VirtualHub hub(rig.loop, rig.serial, 1, {}, {.download_report_with_status = with_status});
    link();
    const std::string five_bytes("\x0C\x00\x00\x00\x0C", 5);
    std::vector<std::string> answers = whole_dialogue;
    answers.front() = (with_status ? five_bytes : report) + "TPE\r\n";
    std::unique_ptr<ScriptedDevice> device;
    // from_the_hub uses no device: the VirtualHub itself answers and is sent the whole firmware
    // file.
    if (arrival != Arrival::from_the_hub)
        device = std::make_unique<ScriptedDevice>(rig.serial, answers, arrival == Arrival::with_tpe_at_once);
    rig.host.choose_next_file(
        file("hub.s19", device ? std::vector<std::string>{firmware[1], firmware.back()} : firmware));
    form.sw_download_button.click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(message_texts().back(), eof);
    // Neither report form may be counted as a checksum error.
    EXPECT_EQ(state.serial_link.checksum_errors(), 0);
    if (device) {
        EXPECT_EQ(device->written.back(), "RST");
    } else {
        EXPECT_EQ(hub.responder().bootloader().image(), firmware_image());
    }
    expect_controls_back();
}

std::string report_form_name(const ::testing::TestParamInfo<std::tuple<bool, Arrival>>& info) {
    // Indexed by the enum's underlying value, so this order must follow Arrival's: (true,
    // with_tpe_at_once) gives "five_bytes_with_tpe_at_once".
    const char* arrivals[] = {"from_the_hub", "with_tpe_at_once", "with_tpe_byte_by_byte"};
    return std::string(std::get<0>(info.param) ? "five_bytes_" : "four_bytes_") +
           arrivals[static_cast<int>(std::get<1>(info.param))];
}

// Combine gives 2 × 3 = 6 cases.
INSTANTIATE_TEST_SUITE_P(Forms, ReportFormTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(Arrival::from_the_hub, Arrival::with_tpe_at_once,
                                                              Arrival::with_tpe_byte_by_byte)),
                         report_form_name);

}  // namespace
}  // namespace talvern

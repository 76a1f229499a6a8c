#include <gtest/gtest.h>

#include <algorithm>

#include "core/platform/serial_port.h"
#include "linked_console.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::Micros;
using testing::second;

// A console linked to the hub on COM1, which notes what it receives and when
// its last byte reached the console.
class RecoveryTest : public ::testing::Test {
protected:
    RecoveryTest() {
        linked.hub.responder().set_trace([this](const sim::TraceEntry& entry) {
            if (entry.kind == sim::TraceEntry::Kind::received) received.push_back({entry.what, entry.time});
            if (entry.kind == sim::TraceEntry::Kind::sent)
                last_byte_sent =
                    entry.time + static_cast<Micros>(entry.bytes.size()) * sim::VirtualSerialPort::byteTime;
        });
        linked.link();
    }
    // When the hub on COM1 received each request named `what`.
    std::vector<Micros> times_of(const std::string& what) const {
        std::vector<Micros> out;
        for (const auto& [name, at] : received)
            if (name == what) out.push_back(at);
        return out;
    }
    void console_continue() { linked.console.disconnect.Command1.click(); }
    long dialogs() const {
        const auto& forms = linked.rig.host.modal_forms();
        return std::count(forms.begin(), forms.end(), "DisConnectDialog");
    }
    std::vector<std::string> message_texts() const {
        std::vector<std::string> out;
        for (const auto& m : linked.rig.host.messages()) out.push_back(m.text);
        return out;
    }

    LinkedConsole linked;
    MainForm& form = linked.form;
    LinkState& state = linked.state;
    std::vector<std::pair<std::string, Micros>> received;
    Micros last_byte_sent = 0;
};

// With auto-refresh off nothing asks the hub, so the watchdog runs out; after
// "Continue" the status poll runs again, though the box stays unchecked, and
// keeps the link watched.
TEST_F(RecoveryTest, ContinueWithAutoRefreshOffRestartsTheStatusPoll) {
    form.Interval_Update.click();
    ASSERT_FALSE(form.Interval_Update.checked());
    Micros silence = 0;
    linked.rig.host.on_modal("DisConnectDialog", [&] {
        silence = linked.rig.loop.now() - last_byte_sent;
        console_continue();
    });
    ASSERT_TRUE(linked.rig.loop.run_until([&] { return silence != 0; }, 10 * second));
    EXPECT_NEAR(static_cast<double>(silence) / 1e6, 3.5, 0.01);

    received.clear();
    linked.rig.loop.run_for(20 * second);
    EXPECT_FALSE(form.Interval_Update.checked());
    EXPECT_TRUE(form.Timer1.enabled());
    const std::vector<Micros> polls = times_of("System Read");
    ASSERT_GE(polls.size(), 8U);
    for (std::size_t i = 2; i < polls.size(); ++i)
        EXPECT_NEAR(static_cast<double>(polls[i] - polls[i - 1]) / 1e6, 2.0, 0.05) << "poll " << i;
    EXPECT_EQ(times_of("Port Read").size(), 24 * polls.size()) << "each poll starts its sweep";
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(linked.rig.snmp.sends, 0) << "no SNMP polling on a serial link";

    // The box still rules the poll: checked and unchecked again, it stops it.
    form.Interval_Update.click();
    form.Interval_Update.click();
    EXPECT_FALSE(form.Timer1.enabled());
}

struct SwitchCase {
    const char* what;
    bool refuse_open;                   // COM4 cannot be opened; otherwise nobody answers on it
    std::vector<std::string> messages;  // what the operator is told by the switch and by "Continue"
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.what; }

class HubSwitchFailureTest : public RecoveryTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(HubSwitchFailureTest, TheWatchdogReportsTheHubAndTheConsoleCanSwitchBack) {
    const SwitchCase& c = GetParam();
    if (c.refuse_open) linked.rig.serial.refuse_open(4, portOpenFailed, "Device busy");
    form.SwitchList.add_item("COM4 .....Krv824U Device. ");
    linked.console.select_link.LinkList1.add_item("COM4 .....TALVERN Krv824U Device. ");
    state.ignore_next_hub_click = false;  // the event start-up drops has passed
    Micros shown = 0;
    linked.rig.host.on_modal("DisConnectDialog", [&] {
        shown = linked.rig.loop.now();
        console_continue();
    });

    form.SwitchList.choose(1);
    const Micros switched = linked.rig.loop.now();
    EXPECT_EQ(state.com_port, 4);
    EXPECT_TRUE(form.LinkTimer.enabled()) << "the watchdog watches the new hub";
    EXPECT_FALSE(state.link_watch_paused);
    ASSERT_TRUE(linked.rig.loop.run_until([&] { return shown != 0; }, 10 * second));
    EXPECT_NEAR(static_cast<double>(shown - switched) / 1e6, 3.5, 0.01);
    EXPECT_EQ(message_texts(), c.messages);
    EXPECT_TRUE(form.TX_SYS_CTRL.enabled()) << "Continue gives the commands back";

    // The dialog's handling is over, the watchdog armed again: the operator
    // picks COM1 again.
    received.clear();
    form.SwitchList.choose(0);
    EXPECT_EQ(state.com_port, 1);
    linked.rig.loop.run_for(10 * second);
    EXPECT_GE(times_of("System Read").size(), 4U);
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(message_texts(), c.messages);
    EXPECT_TRUE(form.TX_SYS_CTRL.enabled());
    EXPECT_NE(form.Shape1[0].colour(), 0xE0E0E0U) << "the lamps show the hub again";
}

const std::string refused = "COM4 (virtual:COM4) could not be opened: Device busy";

INSTANTIATE_TEST_SUITE_P(Failures, HubSwitchFailureTest,
                         ::testing::Values(SwitchCase{"port_refused", true, {refused, refused}},
                                           SwitchCase{"nobody_answers", false, {}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace talvern

/*
 * Tests the operation entry points that report back through an OperationReport: SNMP unit actions
 * and text edits, the port-control batch, firmware download and the ctl tool's failure path. Told
 * records a report's progress pairs and its single outcome. SNMP tests tick an SnmpRig until an
 * outcome appears, while serial tests run a LinkedConsole or a fixture with its own VirtualHub in
 * virtual time. Each check looks at the kind of outcome and, where it matters, a part of its
 * reason text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/auxiliary/progress.h"
#include "core/ctl_rig.h"
#include "core/download/download_commands.h"
#include "core/panels/port_panel.h"
#include "core/panels/system_panel.h"
#include "core/state/link_constants.h"
#include "linked_console.h"
#include "snmp_rig.h"
#include "support/srec_text.h"

namespace talvern {
namespace {

using testing::LinkedConsole;
using testing::SnmpRig;

// What an operation told whoever started it.
struct Told {
    // Stays empty until the operation reports its outcome.
    std::optional<Outcome> outcome;
    std::vector<std::pair<int, int>> progress;

    // Both callbacks capture this, so the Told must stay in place for as long as the operation may
    // still report.
    OperationReport report() {
        return {[this](int done, int total) { progress.emplace_back(done, total); },
                [this](const Outcome& told) {
                    // An operation must report exactly one outcome, so a second one fails the
                    // test.
                    EXPECT_FALSE(outcome) << "a second outcome: " << told.reason;
                    outcome = told;
                }};
    }
    // Reads as done while no outcome has arrived, so tests that need an outcome assert it
    // separately first.
    OutcomeKind kind() const { return outcome ? outcome->kind : OutcomeKind::done; }
};

using Start = std::function<void(Console&, OperationReport)>;

struct NamedStart {
    const char* name;
    Start start;
};

// The name and description writes are given their text up front, so no edit dialog opens. The
// description goes to port 4.
const std::vector<NamedStart>& snmp_writes() {
    static const std::vector<NamedStart> writes{
        {"reset", reset_unit},
        {"defaults", restore_factory_defaults},
        {"save", save_to_flash},
        {"name", [](Console& c, OperationReport r) { edit_system_name(c, std::move(r), "Lab"); }},
        {"description", [](Console& c, OperationReport r) { edit_port_description(c, 4, std::move(r), "Rack B"); }},
    };
    return writes;
}

// Each of the five writes is tried with three set communities. "private" is taken, "public" is
// refused with an error status, and "nobody" is never answered. Each run uses a fresh SnmpRig.
TEST(SnmpOperations, EachWriteTellsWhetherTheAgentTookItRefusedItOrStayedSilent) {
    struct Case {
        std::string set_community;
        OutcomeKind kind;
        std::string reason;  // a part of it
    };
    const std::vector<Case> cases{
        {"private", OutcomeKind::done, ""},
        {"public", OutcomeKind::refused, "refused by the hub: error status "},
        {"nobody", OutcomeKind::no_answer, "SNMP set of "},
    };
    for (const NamedStart& write : snmp_writes()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(write.name) + " with community " + c.set_community);
            SnmpRig rig;
            rig.state.set_community = c.set_community;
            Told told;
            write.start(rig.console, told.report());
            // Starting a write only queues it, and only the rig's ticks carry it out and report.
            EXPECT_FALSE(told.outcome) << "told before the port pass carried it out";
            // Up to 40 ticks, stopping at the first outcome.
            for (int tick = 0; tick < 40 && !told.outcome; ++tick) rig.tick();
            ASSERT_TRUE(told.outcome);
            EXPECT_EQ(told.kind(), c.kind) << told.outcome->reason;
            EXPECT_NE(told.outcome->reason.find(c.reason), std::string::npos) << told.outcome->reason;
            // Whatever the outcome, no action is left pending for the next operation.
            EXPECT_FALSE(rig.state.snmp.action_pending());
        }
    }
    // A unit action's progress is the progress window's, to its end.
    SnmpRig rig;
    Told told;
    save_to_flash(rig.console, told.report());
    for (int tick = 0; tick < 40 && !told.outcome; ++tick) rig.tick();
    ASSERT_FALSE(told.progress.empty());
    // The last progress pair is 24 of 24.
    EXPECT_EQ(told.progress.back(), std::make_pair(24, 24));
}

// Both link types are crossed with both edits. The edit dialog is closed without saving, so the
// operation must be cancelled and no write frame may follow.
TEST(EditOperations, ADialogClosedUnsavedIsCancelledAndSendsNothing) {
    for (const bool snmp : {false, true}) {
        for (const bool name : {false, true}) {
            SCOPED_TRACE(std::string(snmp ? "snmp " : "serial ") + (name ? "name" : "description"));
            LinkedConsole linked;
            linked.link();
            // Switching both fields to SNMP makes the edit use port_dialog instead of the serial
            // key_in_dialog.
            if (snmp) linked.state.connection_type = linked.state.link_mode = LinkType::snmp;
            Form& dialog = snmp ? static_cast<Form&>(linked.console.port_dialog)
                                : static_cast<Form&>(linked.console.key_in_dialog);
            linked.rig.host.on_modal(dialog.name(), [&dialog] { dialog.close(); });
            Told told;
            if (name)
                edit_system_name(linked.console, told.report());
            else
                edit_port_description(linked.console, 2, told.report());
            // The outcome is already there when the edit call returns, before the loop runs.
            ASSERT_TRUE(told.outcome);
            EXPECT_EQ(told.kind(), OutcomeKind::cancelled);
            EXPECT_FALSE(linked.state.snmp.action_pending());
            // A tenth of a second lets any write that was wrongly queued reach the line, where the
            // frame check would see it.
            linked.rig.loop.run_for(testing::second / 10);
            const std::vector<Bytes> frames = linked.frames();
            EXPECT_TRUE(LinkedConsole::of_code(frames, codeSystemWrite).empty());
            EXPECT_TRUE(LinkedConsole::of_code(frames, codePortWrite).empty());
        }
    }
}

TEST(EditOperations, ATextGivenUpFrontIsWrittenAsTheDialogWouldSaveIt) {
    LinkedConsole linked;
    linked.link();
    Told told;
    edit_port_description(linked.console, 4, told.report(), "Rack B, row 7");
    ASSERT_TRUE(told.outcome);
    EXPECT_EQ(told.kind(), OutcomeKind::done);
    // Only the link dialog from link() was ever shown, so the given text skipped the edit dialog.
    EXPECT_EQ(linked.rig.host.modal_forms(), std::vector<std::string>{"SelectLink"});
    linked.rig.loop.run_for(3 * testing::second);
    // The hub keeps 10 characters, so "Rack B, row 7" is stored as "Rack B, ro".
    EXPECT_EQ(linked.hub.model().port_description(4).substr(0, 10), "Rack B, ro");

    SnmpRig rig;
    Told named;
    edit_system_name(rig.console, named.report(), "Lab");
    // A short name is padded with blanks to 10 characters, as the dialog would save it.
    EXPECT_EQ(rig.form.System_Name.text(), "Lab       ");
    EXPECT_TRUE(rig.rig.host.modal_forms().empty());
}

TEST(PortControl, TheSnmpBatchTellsItsProgressAndEndsDoneOrCancelled) {
    SnmpRig rig;
    // Clearing port 2's box makes the batch disable that port on the simulated agent.
    rig.form.PORT_SYS_MGMNT_2[2].set_value(vbUnchecked);
    Told done;
    send_port_control(rig.console, done.report());
    for (int tick = 0; tick < 80 && !done.outcome; ++tick) rig.tick();
    ASSERT_TRUE(done.outcome);
    EXPECT_EQ(done.kind(), OutcomeKind::done);
    EXPECT_FALSE(rig.hub.port_enabled(2));
    ASSERT_FALSE(done.progress.empty());
    EXPECT_EQ(done.progress.back().second, 24);

    rig.form.PORT_SYS_MGMNT_2[2].set_value(vbChecked);
    Told cancelled;
    send_port_control(rig.console, cancelled.report());
    rig.tick();
    while (!rig.state.snmp.batch_active()) rig.tick();
    // The cancel happens only once the batch is active, and the cancelled outcome is reported
    // during the cancel call.
    on_progress_cancel(rig.console);
    ASSERT_TRUE(cancelled.outcome);
    EXPECT_EQ(cancelled.kind(), OutcomeKind::cancelled);

    LinkedConsole serial;
    serial.link();
    Told sent;
    send_port_control(serial.console, sent.report());
    EXPECT_EQ(sent.kind(), OutcomeKind::done);
    // The serial link sends the same batch at once and reports progress at 10, 20 and 24 of 24
    // before returning.
    EXPECT_EQ(sent.progress, (std::vector<std::pair<int, int>>{{10, 24}, {20, 24}, {24, 24}}));
}

// The fixture owns its platform, console and hub. The hub's erase_time is 300 000 µs and its
// restart_time is 1 000 000 µs, and each download must finish within the 120 virtual seconds that
// download() allows.
class DownloadOperation : public ::testing::Test {
protected:
    // The hub sits on COM1, the port link() chooses at combo index 0.
    DownloadOperation() : hub(rig.loop, rig.serial, 1, {}, quick()) { link(); }
    static sim::ResponderOptions quick() {
        sim::ResponderOptions options;
        options.erase_time = 300'000;
        options.restart_time = 1'000'000;
        return options;
    }
    // This matches LinkedConsole::link, except that the frames written during the first sweep are
    // not taken away.
    void link() {
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        load_main_window(console);
        rig.loop.run_for(testing::second);
    }
    std::string file(const std::vector<std::string>& lines) {
        // Every call writes the same path, so each download reads only the latest lines.
        const auto path = rig.folder / "fw.s99";
        testing::write_lines(path, lines);
        return path.string();
    }
    // Starts the download with the answers given and runs until it is told.
    void download(const DownloadAnswers& answers) {
        download_firmware(console, told.report(), answers);
        // The loop runs until an outcome arrives or 120 virtual seconds pass.
        rig.loop.run_until([this] { return told.outcome.has_value(); }, 120 * testing::second);
        ASSERT_TRUE(told.outcome);
    }

    sim::VirtualPlatform rig;
    testing::WiredConsole console{rig.platform()};
    sim::VirtualHub hub;
    Told told;
};

TEST_F(DownloadOperation, AGoodImageIsDoneOnceTheRestartedHubReportsWithItsLinesAsProgress) {
    const testing::Firmware fw = testing::make_firmware(20);
    download({file(fw.lines)});
    EXPECT_EQ(told.kind(), OutcomeKind::done) << told.outcome->reason;
    EXPECT_EQ(hub.responder().bootloader().image(), fw.image);
    ASSERT_FALSE(told.progress.empty());
    // Progress counts file lines, starting at 1 of the total and ending at the total.
    EXPECT_EQ(told.progress.front(), std::make_pair(1, static_cast<int>(fw.lines.size())));
    EXPECT_EQ(told.progress.back().first, static_cast<int>(fw.lines.size()));
    EXPECT_FALSE(console.state.download.active());
}

TEST_F(DownloadOperation, EachWayOfFailingIsToldByItsKind) {
    testing::Firmware bad = testing::make_firmware(4);
    bad.lines.pop_back();  // no termination record

    // The file check is answered up front: the question is still shown, and nothing is sent.
    download({file(bad.lines), false});
    // Answering the file check with no cancels the download before the bootloader is erased.
    EXPECT_EQ(told.kind(), OutcomeKind::cancelled);
    EXPECT_NE(rig.host.messages().back().text.find("Send the file anyway"), std::string::npos);
    EXPECT_FALSE(hub.responder().bootloader().erased());

    // A hub that stops answering: the state's time-out is its reason.
    told = {};
    // With nothing attached to port 1, the hub stops answering.
    rig.serial.attach(1, nullptr);
    download({file(testing::make_firmware(4).lines)});
    EXPECT_EQ(told.kind(), OutcomeKind::no_answer);
    // The reason is the same text the time-out showed in its message box.
    EXPECT_EQ(told.outcome->reason, rig.host.messages().back().text);

    // Over SNMP there is no bootloader dialogue.
    told = {};
    console.state.link_mode = LinkType::snmp;
    download({file(testing::make_firmware(4).lines)});
    EXPECT_EQ(told.kind(), OutcomeKind::refused);
    EXPECT_NE(told.outcome->reason.find("serial link only"), std::string::npos);
}

TEST(CtlOperations, AnActionTheAgentNeverTakesFailsWithTheReasonTheOperationTold) {
    sim::SimAgentConfig read_only;
    read_only.set_community = "";  // nobody may write
    for (const char* action : {"reset", "save"}) {
        // Each action gets a fresh CtlRig on an SNMP link whose agent takes no set community from
        // the config given.
        testing::CtlRig ctl(testing::CtlLink::snmp, "", {}, read_only);
        ctl.model.set_system_name("Unsaved");
        // The tool returns ctlFailed and writes the operation's reason to stderr with a
        // "talvern-ctl:" prefix.
        EXPECT_EQ(ctl.run({action}), ctlFailed) << action;
        EXPECT_NE(ctl.err.str().find("talvern-ctl: SNMP set of poeSystemActionHub"), std::string::npos)
            << ctl.err.str();
    }
}

}  // namespace
}  // namespace talvern

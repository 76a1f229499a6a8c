/*
 * Drives the real Qt main window through a firmware download to krv-hubsim on a serial path, with
 * DialogOperator answering each modal dialog from a 20 ms timer. The test keeps the real-time
 * console's platform but replaces its host with a QtOperatorHost. It links when the select-link
 * dialog first shows and waits for the serial link to go idle before clicking Download. After the
 * simulator ends, its trace must show every firmware line received, the boot TP sent, and a last
 * telemetry frame with bit 0x02 of byte 2 clear. It runs once with each report length, 4 and 5.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/app/startup.h"
#include "core/link/link_shortcut.h"
#include "integration/real_time_console.h"
#include "qt/main_window_view.h"
#include "qt/qt_operator_host.h"
#include "qt/select_link_view.h"
#include "sim/program/trace_line.h"
#include "support/bin_dir.h"
#include "support/child_process.h"
#include "support/srec_text.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using testing::bin_dir;
using testing::ChildProcess;

// An operator at the real dialogs: reads each message box and presses
// Enter, and types `file` into the open-file dialog.
class DialogOperator {
public:
    // Polling starts at once, so dialogs opened by any later click are caught on the next tick of
    // the event loop.
    explicit DialogOperator(std::string file) : file_(std::move(file)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(20);
    }
    std::vector<std::string> messages;
    int file_dialogs = 0;

private:
    void look() {
        // Only the active modal widget is examined, and a tick with none open does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // An answered dialog is never answered again. If it is still open five seconds after the
        // last answer, it is closed.
        if (handled_.contains(modal)) {
            // A dialog that stays open after its answer would hang the test.
            if (since_answer_.elapsed() > 5000) modal->close();
            return;
        }
        // The clock restarts for every modal not yet handled, including ones that are neither a
        // message box nor a file dialog.
        since_answer_.start();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            handled_.append(modal);
            messages.push_back(box->text().toStdString());
            // The text is recorded before Return is pressed, so messages keeps every box's text in
            // the order the boxes appeared.
            QTest::keyClick(box, Qt::Key_Return);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            handled_.append(modal);
            ++file_dialogs;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The operator types the whole path into the focused name box and
            // ignores the completer's suggestions.
            name->setCompleter(nullptr);
            QApplication::setActiveWindow(dialog);
            name->setFocus();
            // The path is typed key by key and then confirmed with Return, as an operator would.
            QTest::keyClicks(name, QString::fromStdString(file_));
            QTest::keyClick(name, Qt::Key_Return);
        }
    }

    std::string file_;
    QTimer timer_;
    QElapsedTimer since_answer_;
    QList<QPointer<QWidget>> handled_;
};

// The parameter is the length of the report the hub's application answers
// the SW Download request with: four or five bytes.
class DownloadProgram : public ::testing::TestWithParam<int> {};

TEST_P(DownloadProgram, TheRealDialogsDownloadAFileToKrvHubsim) {
    const std::string report = std::to_string(GetParam());
    // The report length and the pid go into the path, so each parameter and each process get their
    // own serial path.
    const auto link =
        std::filesystem::temp_directory_path() / ("talvern-dlline-" + report + "-" + std::to_string(::getpid()));
    const auto folder = testing::program_folder_for("download-" + report, link.string());
    // RemoveAtEnd deletes the folder however the test ends, including the early return of a failed
    // ASSERT.
    struct RemoveAtEnd {
        std::filesystem::path path;
        ~RemoveAtEnd() { std::filesystem::remove_all(path); }
    } remove_folder{folder};
    const auto trace = folder / "trace.txt";
    const testing::Firmware fw = testing::make_firmware(40);
    const auto file = folder / "hub firmware.s99";
    testing::write_lines(file, fw.lines);
    {
        ChildProcess hub(bin_dir() / "krv-hubsim",
                         {"--serial", link.string(), "--trace", trace.string(), "--erase-time", "0.3", "--restart-time",
                          "1", "--download-report", report});
        ASSERT_TRUE(testing::wait_for_path(link));

        testing::RealTimeConsole rt(folder);
        qt::QtOperatorHost host;
        Platform platform = rt.platform();
        // Every member of the console's platform is kept except the host, which becomes the Qt
        // host whose dialogs DialogOperator answers.
        Platform with_dialogs{platform.loop, platform.serial,  platform.snmp,    platform.scanner,       platform.mibs,
                              host,          platform.profile, platform.windows, platform.program_folder};
        testing::WiredConsole console(with_dialogs);
        qt::MainWindowView view(console);
        qt::SelectLinkView link_dialog(console.select_link, &view);
        host.attach(console.select_link, link_dialog);
        link_when_dialog_first_shown(console, 1);
        load_main_window(console);
        // The Download button is clicked only after the first serial exchange has ended, which may
        // take up to 8 s.
        ASSERT_TRUE(testing::pump_until([&] { return !console.state.serial_link.busy(); }, 8000));

        QPushButton* download = nullptr;
        // The button is found by its label, trailing space included. If more than one matches, the
        // last one wins.
        for (QPushButton* button : view.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Download ")) download = button;
        ASSERT_NE(download, nullptr);
        // The operator is created just before the click, so its timer catches the first message
        // box.
        DialogOperator op(file.string());
        QTest::mouseClick(download, Qt::LeftButton);
        ASSERT_TRUE(testing::pump_until([&] { return !console.state.download.active(); }, 20000));

        EXPECT_EQ(op.file_dialogs, 1);
        // Exactly two boxes must appear: the notice before the file dialog and the one sent after
        // the end of the file.
        EXPECT_EQ(op.messages, (std::vector<std::string>{"Download will start soon. All other activities will be "
                                                         "disabled. Please select the download file.",
                                                         "EOF_SENT: Sending RST msg after 400 msec"}));
        EXPECT_TRUE(download->isEnabled());
        EXPECT_TRUE(console.main.Interval_Update.checked());
    }
    // What the simulator took: every line of the file, then the reset, and
    // after its restart it no longer needs programming.
    std::vector<std::string> records;
    bool finished = false;
    Bytes telemetry;
    for (const sim::TraceEntry& entry : sim::read_trace(trace)) {
        if (entry.kind == sim::TraceEntry::Kind::received && entry.what == "boot record")
            records.emplace_back(entry.bytes.begin(), entry.bytes.end());
        if (entry.kind == sim::TraceEntry::Kind::sent && entry.what == "boot TP") finished = true;
        if (entry.kind == sim::TraceEntry::Kind::sent && entry.what == "Telemetry") telemetry = entry.bytes;
    }
    EXPECT_EQ(records, fw.lines);
    EXPECT_TRUE(finished);
    // The loop keeps overwriting telemetry, so the frame checked is the last one sent, after the
    // restart.
    ASSERT_EQ(telemetry.size(), 15U);
    EXPECT_EQ(telemetry[2] & 0x02, 0);
}

INSTANTIATE_TEST_SUITE_P(ReportForms, DownloadProgram, ::testing::Values(4, 5),
                         [](const auto& info) { return std::to_string(info.param) + "_byte_report"; });

}  // namespace
}  // namespace talvern

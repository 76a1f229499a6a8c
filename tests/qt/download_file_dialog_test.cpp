/*
 * Exercises the open-file and message-box prompts of QtOperatorHost against real modal Qt dialogs.
 * open_file and message_box block inside the dialog's own event loop, so when_modal first starts a
 * repeating timer that inspects and drives the active modal widget from inside that loop. The
 * fixture fills a folder named after the process id with four files of different extensions, and
 * removes it afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "core/download/srec_file.h"
#include "qt/qt_operator_host.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// Runs `act` on the modal dialog until it returns true; after five seconds
// the dialog is closed, so that a test fails instead of hanging.
void when_modal(const std::function<bool(QWidget&)>& act) {
    // The timer has no parent; it deletes itself through deleteLater once act succeeds or the time
    // runs out.
    auto* timer = new QTimer;
    // The clock is shared, so every copy of the lambda reads the one start time.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, clock] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks that come before the dialog opens do nothing, but they still count toward the five
        // seconds.
        if (!modal) return;
        if (act(*modal)) {
            timer->deleteLater();
        } else if (clock->elapsed() > 5000) {
            modal->close();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Reads the names shown in the dialog's item view named "listView", sorted so the comparison does
// not depend on the model's order. If that view is missing, the list comes back empty.
QStringList listed_files(QFileDialog& dialog) {
    QStringList names;
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view) return names;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

class DownloadFileDialogTest : public ::testing::Test {
protected:
    DownloadFileDialogTest() {
        std::filesystem::create_directories(folder);
        // The files differ only in name. Only a.s99 and b.S99 should appear under the preselected
        // filter.
        for (const char* name : {"a.s99", "b.S99", "c.s19", "d.txt"}) std::ofstream(folder / name) << "S9030000FC\n";
    }
    ~DownloadFileDialogTest() override { std::filesystem::remove_all(folder); }

    QApplication& app = test_application();
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("talvern-file-dialog-" + std::to_string(::getpid()));
    QtOperatorHost host;
};

TEST_F(DownloadFileDialogTest, PreselectsTheS99EntryListsBothCasesAndAddsTheExtensionToATypedName) {
    OpenFileRequest request = srec_file_request();
    request.initial_folder = folder.string();
    QStringList filters, listed;
    QString selected;
    when_modal([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (!dialog) return false;
        listed = listed_files(*dialog);
        // Returning false makes the timer try again on its next tick.
        if (listed.size() < 2) return false;  // the folder is still being read
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Typing "a" and pressing Return must end as the existing a.s99, as the expectation below
        // requires.
        QTest::keyClicks(name, QStringLiteral("a"));
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    });
    const std::string chosen = host.open_file(request);
    EXPECT_EQ(chosen, (folder / "a.s99").string());
    EXPECT_EQ(filters, (QStringList{QStringLiteral("SW download s19 files (*.s19)"),
                                    QStringLiteral("SW download s99 files (*.S99)")}));
    // The second filter, the S99 one, must be the one already chosen when the dialog opens.
    EXPECT_EQ(selected, filters.value(1));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("a.s99"), QStringLiteral("b.S99")}));
}

TEST_F(DownloadFileDialogTest, TheStopOrSendQuestionStopsOnEnter) {
    QString text;
    when_modal([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (!box) return false;
        text = box->text();
        // Return answers with the default button, which is No under yes_no_default_no.
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    });
    EXPECT_EQ(host.message_box("Send it anyway?", "Talvern KRV824 GUI", MessageButtons::yes_no_default_no),
              MessageAnswer::no);
    EXPECT_EQ(text, QStringLiteral("Send it anyway?"));
}

}  // namespace
}  // namespace talvern::qt

/*
 * Tests MainWindowView against its MainForm model. Model setters must change the widgets, and
 * widget actions must change the model. The tests also check the log drop-down, a ModelComboBox
 * that keeps the newest 10000 lines and takes new lines in batches, and the status line's link,
 * total power and recording parts. Status parts follow console state on their own refresh, so
 * those tests wait with qWaitFor. EventCounter counts the layout requests that reach the status
 * bar, to show when the status bar lays itself out.
 */
#include "qt/main_window_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "qt/lamp_widget.h"
#include "qt/list_widgets.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject {
public:
    // Keeps a reference to the caller's counter, which must outlive this filter.
    EventCounter(QEvent::Type type, int& count) : type_(type), count_(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count_;
        // Returning false lets every event go on to its target unchanged.
        return false;
    }

private:
    QEvent::Type type_;
    int& count_;
};

class MainWindowViewTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    QApplication& app = test_application();
    MainForm& form = console.main;
    // The view is built after the console it reads, since members are built in order.
    MainWindowView view{console};

    template <class W>
    W* widget(const char* name) {
        W* found = view.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(MainWindowViewTest, ModelChangesReachTheWidgets) {
    form.show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Talvern KRV824 GUI"));
    // Frame index 9 is labelled "Port 10 ": indexes start at zero and the labels at one.
    EXPECT_EQ(widget<QFrame>("Port_Frame(9)")->findChild<QLabel*>()->text(), QStringLiteral("Port 10 "));

    form.SYSTEM_STATUS.set_caption("Unit OK <b>");
    EXPECT_EQ(widget<QLabel>("SYSTEM_STATUS")->text(), QStringLiteral("Unit OK <b>"));
    // Plain-text format makes "<b>" show as typed instead of as markup.
    EXPECT_EQ(widget<QLabel>("SYSTEM_STATUS")->textFormat(), Qt::PlainText);

    EXPECT_EQ(widget<LampWidget>("Shape1(3)")->colour(), QColor(Qt::yellow));
    form.Shape1[3].set_colour(colourRed);
    EXPECT_EQ(widget<LampWidget>("Shape1(3)")->colour(), QColor(Qt::red));

    form.PORT_SYS_MGMNT_2[5].set_value(vbChecked);
    EXPECT_TRUE(widget<QCheckBox>("PORT_SYS_MGMNT_2(5)")->isChecked());

    // The model's single bytes are read as Windows-1252, so 0xE9 shows as é and 0x80 shows as €.
    form.Port_Description[0].set_text("Caf\xE9 \x80");
    EXPECT_EQ(widget<QLineEdit>("Port_Description(0)")->text(), QStringLiteral("Caf\u00E9 \u20AC"));
    EXPECT_TRUE(widget<QLineEdit>("Port_Description(0)")->isReadOnly());

    auto* legacy = widget<QLabel>("Legacy_Label");
    EXPECT_FALSE(legacy->isVisible());
    form.Legacy_Label.set_visible(true);
    EXPECT_TRUE(legacy->isVisible());
    // Showing the legacy label leaves the legacy check boxes hidden.
    EXPECT_FALSE(widget<QCheckBox>("DETECT_LEGACY_1(0)")->isVisible());

    form.TX_PRT_CTRL.set_enabled(false);
    EXPECT_FALSE(widget<QPushButton>("TX_PRT_CTRL")->isEnabled());
    form.TX_PRT_CTRL.set_tooltip("Sends the port settings");
    EXPECT_EQ(widget<QPushButton>("TX_PRT_CTRL")->toolTip(), QStringLiteral("Sends the port settings"));

    auto* tabs = widget<QTabWidget>("SSTab2");
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Parametric Information"));
    form.SSTab2.set_list_index(1);
    EXPECT_EQ(tabs->currentIndex(), 1);

    form.hide();
    EXPECT_FALSE(view.isVisible());
}

TEST_F(MainWindowViewTest, OperatorActionsReachTheModel) {
    form.show();
    int clicks = 0;
    form.PORT_SYS_MGMNT_2[0].on_click = [&] { ++clicks; };
    widget<QCheckBox>("PORT_SYS_MGMNT_2(0)")->click();
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[0].checked());
    EXPECT_EQ(clicks, 1);

    // A disabled control ignores the click, and the box shows the model's value.
    form.Interval_Update.set_enabled(false);
    widget<QCheckBox>("Interval_Update")->click();
    EXPECT_TRUE(form.Interval_Update.checked());
    EXPECT_TRUE(widget<QCheckBox>("Interval_Update")->isChecked());

    widget<QTabWidget>("SSTab2")->setCurrentIndex(1);
    EXPECT_EQ(form.SSTab2.list_index(), 1);

    // The list takes new lines only when it is brought up to date, so the count is checked after
    // that call.
    for (int i = 0; i < 3; ++i) log_line(console, "line " + std::to_string(i));
    auto* log = widget<ModelComboBox>("DebugLog");
    log->bring_list_up_to_date();
    EXPECT_EQ(log->count(), 3);
    widget<QPushButton>("ClearDebugLog")->click();
    EXPECT_EQ(form.DebugLog.list_count(), 0);
    EXPECT_EQ(log->count(), 0);
    // With no current item, the drop-down shows its hint text.
    EXPECT_EQ(log->currentText(), QStringLiteral("Drop down to see the log"));

    // The Exit action ends the console and hides the window.
    view.findChild<QAction*>(QStringLiteral("Exit"))->trigger();
    EXPECT_TRUE(console.ended());
    EXPECT_FALSE(view.isVisible());
}

TEST_F(MainWindowViewTest, ClosingTheWindowEndsTheProgram) {
    form.show();
    view.close();
    EXPECT_TRUE(console.ended());
}

TEST_F(MainWindowViewTest, LogShowsTheNewestLinesAndOnlyAppendsPerLine) {
    auto* log = widget<ModelComboBox>("DebugLog");
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 10001; ++i) log_line(console, "line " + std::to_string(i));
    log->bring_list_up_to_date();
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(log->count(), 10000);
    EXPECT_EQ(log->itemText(0), QStringLiteral("line 2"));
    EXPECT_EQ(log->itemText(9999), QStringLiteral("line 10001"));
    EXPECT_EQ(log->currentText(), QStringLiteral("Drop down to see the log"));
    EXPECT_EQ(log->currentIndex(), -1);
    // The time taken is recorded as a test property in the report, not checked against a limit.
    RecordProperty("ms_for_10001_lines", static_cast<int>(elapsed));

    // One more line moves the kept items up a row; they are not made anew.
    auto* items = static_cast<QStandardItemModel*>(log->model());
    // The item at row 5 must be the same object at row 4 after the next line comes in.
    const QStandardItem* kept = items->item(5);
    log_line(console, "line 10002");
    log->bring_list_up_to_date();
    EXPECT_EQ(items->item(4), kept);
    EXPECT_EQ(log->itemText(9999), QStringLiteral("line 10002"));

    // Clearing the log empties the list at once, with no call to bring it up to date.
    clear_log(console);
    EXPECT_EQ(log->count(), 0);
    log_line(console, "after clear");
    log->bring_list_up_to_date();
    ASSERT_EQ(log->count(), 1);
    EXPECT_EQ(log->itemText(0), QStringLiteral("after clear"));
}

// A line logged soon after the list was last brought up to date waits
// while the drop-down is closed; it comes with the catch-up, on opening the
// drop-down, or at once when an assistive client listens.
TEST_F(MainWindowViewTest, TheLogsListTakesNewLinesInBatchesWhileNobodyLooks) {
    auto* log = widget<ModelComboBox>("DebugLog");
    bool client_listens = false;
    // The predicate tells the list whether an assistive client is listening.
    log->follow_growth_in_batches([&client_listens] { return client_listens; });
    const auto last = [log] { return log->count() > 0 ? log->itemText(log->count() - 1) : QString(); };
    log->bring_list_up_to_date();

    log_line(console, "held back");
    EXPECT_NE(last(), QStringLiteral("held back"));
    QElapsedTimer waited;
    waited.start();
    // Events are processed in steps of up to 50 ms, for at most five seconds, until the held-back
    // line arrives in its batch.
    while (last() != QStringLiteral("held back") && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(last(), QStringLiteral("held back"));

    log_line(console, "dropped down");
    // Opening the drop-down brings the list up to date before the operator sees it.
    log->showPopup();
    EXPECT_EQ(last(), QStringLiteral("dropped down"));
    log->hidePopup();

    client_listens = true;
    log_line(console, "heard");
    EXPECT_EQ(last(), QStringLiteral("heard"));
}

// The status line's parts go by their accessible names and say their texts;
// the total power and the recording show only while there is one.
TEST_F(MainWindowViewTest, StatusLineShowsTheTotalPowerAndARecordingInProgress) {
    form.show();
    auto* power = widget<QLabel>("PowerStatus");
    auto* recording = widget<QLabel>("RecordingStatus");
    EXPECT_TRUE(power->isHidden());
    EXPECT_TRUE(recording->isHidden());
    EXPECT_EQ(widget<QLabel>("LinkStatus")->text(), QStringLiteral("Not linked"));

    console.state.link_mode = LinkType::serial;
    console.state.link_opened_at = rig.loop.monotonic_seconds();
    // 615 deciwatts is 61.5 W, shown against the 370 W limit.
    console.history.current().total_dw = 615;
    console.history.current().limit_w = 370;
    console.history.total_read(rig.loop.monotonic_seconds());
    console.state.recording_path = "/srv/readings/hub 2.csv";
    // The parts follow the state on their own refresh, so the test waits up to two seconds for
    // both to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recording->isHidden() && !power->isHidden(); }, 2000));
    EXPECT_EQ(power->text(), QStringLiteral("Total power 61.5 W of 370 W"));
    // Only the file name of the recording path is shown, after the record mark.
    EXPECT_EQ(recording->text(), QStringLiteral("\u25CF REC hub 2.csv"));
    for (const auto& [label, name, description] :
         {std::tuple{power, "Total power", "Total power 61.5 W of 370 W"},
          std::tuple{recording, "Recording", "Recording readings to /srv/readings/hub 2.csv"}}) {
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->text(QAccessible::Name), QString::fromLatin1(name));
        EXPECT_EQ(part->text(QAccessible::Description), QString::fromLatin1(description));
    }

    console.state.recording_path.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->isHidden(); }, 2000));
}

// A part's new text of the same size repaints the part alone; a longer text
// or a larger font makes room for itself.
TEST_F(MainWindowViewTest, StatusLineLaysOutOnlyForATextOrFontOfANewSize) {
    form.show();
    auto* bar = view.statusBar();
    auto* power = widget<QLabel>("PowerStatus");
    console.state.link_mode = LinkType::serial;
    console.state.link_opened_at = rig.loop.monotonic_seconds();
    console.history.current().limit_w = 370;
    // Sets the total in deciwatts and waits for the text. Posted events are then sent, so any
    // layout request it caused is delivered before layouts are counted.
    const auto show_total = [&](int deciwatts, const char* text) {
        console.history.current().total_dw = deciwatts;
        console.history.total_read(rig.loop.monotonic_seconds());
        ASSERT_TRUE(QTest::qWaitFor([&] { return power->text() == QString::fromLatin1(text); }, 2000));
        QCoreApplication::sendPostedEvents();
    };
    show_total(615, "Total power 61.5 W of 370 W");

    int layouts = 0;
    EventCounter counter(QEvent::LayoutRequest, layouts);
    bar->installEventFilter(&counter);
    show_total(516, "Total power 51.6 W of 370 W");  // the same characters: the same width
    EXPECT_EQ(layouts, 0);

    const auto text_fits = [&] { return power->width() >= power->fontMetrics().horizontalAdvance(power->text()); };
    // "123.4" is one character longer than "51.6", so the part needs more room and the bar lays
    // itself out again.
    show_total(1234, "Total power 123.4 W of 370 W");
    EXPECT_GT(layouts, 0);
    EXPECT_TRUE(text_fits());
    bar->removeEventFilter(&counter);

    QFont larger = power->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    // Doubling the font size must also end with the text fitting, once the layout catches up.
    power->setFont(larger);
    EXPECT_TRUE(QTest::qWaitFor(text_fits, 2000));
}

TEST_F(MainWindowViewTest, RendersBothTabsWithYellowLamps) {
    form.show();
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 900);
    EXPECT_LE(image.width(), 1280);
    EXPECT_GE(image.height(), 550);
    EXPECT_LE(image.height(), 800);
    auto* lamp = widget<LampWidget>("Shape1(23)");
    // The lamp's centre is mapped into the view's coordinates so the grabbed picture can be
    // sampled there.
    const QPoint centre = lamp->mapTo(&view, lamp->rect().center());
    EXPECT_EQ(QColor(image.pixel(centre)), QColor(Qt::yellow));

    form.SSTab2.set_list_index(1);
    EXPECT_FALSE(view.grab().toImage().isNull());
    // The class column lives on the second page and shows once that page is current.
    EXPECT_TRUE(widget<QLabel>("PORT_CLASS_2(23)")->isVisible());
}

}  // namespace
}  // namespace talvern::qt

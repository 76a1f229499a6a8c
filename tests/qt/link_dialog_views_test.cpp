/*
 * Checks the disconnect, IP-address range and select-link dialog views. The tests check their
 * fixed texts and settings, that clicks, typing and scrolling reach the model forms, and that
 * closing the window leaves it open. Each view is a top-level window bound to a form of the
 * virtual console, and showing the form shows the view. The last test draws all three dialogs to
 * pictures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/console/console.h"
#include "qt/disconnect_view.h"
#include "qt/ip_address_view.h"
#include "qt/select_link_view.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// Finds a child by object name. A missing child is recorded as a failure, and the null pointer is
// returned.
template <class W>
W* child(QWidget& view, const char* name) {
    W* found = view.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class LinkDialogViewsTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    QApplication& app = test_application();
};

TEST_F(LinkDialogViewsTest, DisconnectDialogShowsItsWarningAndHandsClicksToTheModel) {
    // With no parent, the view is a top-level window of its own.
    DisconnectView view(console.disconnect, nullptr);
    console.disconnect.show();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Talvern GUI"));
    auto* warning = child<QPlainTextEdit>(view, "Text1");
    // The expected text is the exact text of the warning, including a line of 68 spaces between
    // the two messages.
    EXPECT_EQ(warning->toPlainText(), QStringLiteral("Warning !!    Unit Disconnected !!    \n") +
                                          QString(68, QLatin1Char(' ')) +
                                          QStringLiteral("\nPlease Check AC Power and Cable is OK .\n"));
    // The box is disabled, so its red comes from the palette's disabled text colour.
    EXPECT_FALSE(warning->isEnabled());
    EXPECT_EQ(warning->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::red));
    auto* resume = child<QPushButton>(view, "Command1");
    // "&&" is the drawn ampersand of the caption, not a mnemonic mark.
    EXPECT_EQ(resume->text(), QStringLiteral("Wait 5 sec. &&  Continue "));
    EXPECT_EQ(child<QPushButton>(view, "Command2")->text(), QStringLiteral("Exit Talvern GUI"));
    view.close();
    EXPECT_TRUE(view.isVisible());  // no close box: only the buttons close it
    bool continued = false;
    // The test's click handler hides the form, and the view follows the form out of sight.
    console.disconnect.Command1.on_click = [&] {
        continued = true;
        console.disconnect.hide();
    };
    resume->click();
    EXPECT_TRUE(continued);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(LinkDialogViewsTest, RangeBoxesTakeThreeDigitsAndTheScrollBarTurnsThePage) {
    IpAddressForm& form = console.ip_address;
    IpAddressView view(form, nullptr);
    form.show();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Auto Scan IP Address Set"));
    auto* tabs = child<QTabWidget>(view, "SSTab1");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("IP Address"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Community Setting"));
    auto* box = child<QLineEdit>(view, "Text7");
    EXPECT_EQ(box->maxLength(), 3);
    EXPECT_EQ(child<QLineEdit>(view, "txtRcomm")->maxLength(), 20);
    // Letters and the dot are dropped: "1a.27" leaves "127", which is the box's limit of three.
    QTest::keyClicks(box, QStringLiteral("1a.27"));
    EXPECT_EQ(form.Text(7).text(), "127");
    // Each edit reaches the model at once, so Backspace leaves "12" there too.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(form.Text(7).text(), "12");
    auto* community = child<QLineEdit>(view, "txtRcomm");
    community->clear();
    // The community box keeps letters, dots and dashes as typed.
    QTest::keyClicks(community, QStringLiteral("a.b-c"));
    EXPECT_EQ(form.txtRcomm.text(), "a.b-c");

    auto* pages = child<QScrollBar>(view, "VScroll1");
    // A maximum of 3 gives four pages, numbered 0 to 3.
    EXPECT_EQ(pages->maximum(), 3);
    // Moving the scroll bar sets both the form's scroll value and its page number.
    pages->setValue(2);
    EXPECT_EQ(form.VScroll1.value(), 2);
    EXPECT_EQ(form.ranges_page, 2);
    EXPECT_EQ(box->text(), QString());  // page 2 holds nothing yet
    view.close();
    EXPECT_TRUE(view.isVisible());
}

// Pictures of the three link dialogs; TALVERN_DIALOG_SHOTS keeps them
// (tools/dialog_screenshots.sh), otherwise they go to a temporary folder.
TEST_F(LinkDialogViewsTest, DialogScreenshots) {
    QTemporaryDir temporary;
    const QByteArray kept = qgetenv("TALVERN_DIALOG_SHOTS");
    // An unset or empty variable sends the pictures to the temporary folder.
    const QDir folder(kept.isEmpty() ? temporary.path() : QString::fromLocal8Bit(kept));
    SelectLinkForm& link = console.select_link;
    link.SelectCombo1.add_item("USB/soft RS-232");
    link.SelectCombo1.add_item("SNMP/LAN & WAN");
    link.SelectCombo1.choose(1);
    link.LinkList1.add_item("127.0.0.5 :TALVERN Krv824U Device.");
    link.LinkList1.add_item("127.0.0.9 :TALVERN Krv824U Device.");
    link.LinkList1.set_list_index(0);
    SelectLinkView link_view(link, nullptr);
    IpAddressView ranges_view(console.ip_address, nullptr);
    DisconnectView disconnect_view(console.disconnect, nullptr);
    // Boxes 1 to 5 take the list entries 0 to 4, so box 5 gets "254".
    for (int j = 1; j <= 5; ++j)
        console.ip_address.Text(j).set_text(std::vector<std::string>{"127", "0", "0", "1", "254"}[j - 1]);
    link.show();
    console.ip_address.show();
    console.disconnect.show();
    const std::vector<std::pair<QWidget*, QString>> shots{{&link_view, QStringLiteral("dialog-select-link.png")},
                                                          {&ranges_view, QStringLiteral("dialog-ip-address.png")},
                                                          {&disconnect_view, QStringLiteral("dialog-disconnect.png")}};
    for (const auto& [view, name] : shots) {
        // Pending layout and paint events are handled before each grab.
        QApplication::processEvents();
        const QPixmap picture = view->grab();
        EXPECT_GT(picture.width(), 100);
        EXPECT_TRUE(picture.save(folder.filePath(name))) << name.toStdString();
    }
}

}  // namespace
}  // namespace talvern::qt

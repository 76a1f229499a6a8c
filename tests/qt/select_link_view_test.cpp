/*
 * Checks SelectLinkView against its SelectLinkForm model. Operator actions reach the model:
 * picking a connection type, or picking a hub by key, accessibility action or mouse. The view then
 * shows what the model now holds. Shown through QtOperatorHost, the view stays modal until one of
 * its buttons hides the form.
 */
#include "qt/select_link_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/console/console.h"
#include "qt/qt_operator_host.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

class SelectLinkViewTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // Two connection types and the ports COM1 to COM16.
    SelectLinkViewTest() {
        dialog.SelectCombo1.add_item("USB/soft RS-232");
        dialog.SelectCombo1.add_item("SNMP/LAN & WAN");
        for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
    }

    // Finds a child by object name, recording a test failure but still returning nullptr when it
    // is missing.
    template <class W>
    W* widget(const char* name) {
        W* found = view.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QApplication& app = test_application();
    SelectLinkForm& dialog = console.select_link;
    SelectLinkView view{dialog, nullptr};
};

TEST_F(SelectLinkViewTest, ChoosingTheConnectionTypeGoesThroughTheModel) {
    dialog.show();
    auto* type = widget<QComboBox>("SelectCombo1");
    EXPECT_EQ(type->currentText(), QStringLiteral("USB/soft RS232"));
    EXPECT_EQ(type->count(), 2);
    EXPECT_FALSE(widget<QPushButton>("Command3")->isVisible());
    EXPECT_TRUE(widget<QComboBox>("PortCombo1")->isVisible());

    // Emits the pick an operator would make. The model stores SNMP, which shows Command3 and hides
    // the port combo.
    type->activated(1);
    EXPECT_EQ(console.state.connection_type, LinkType::snmp);
    EXPECT_EQ(type->currentText(), QStringLiteral("SNMP/LAN & WAN"));
    EXPECT_TRUE(widget<QPushButton>("Command3")->isVisible());
    EXPECT_FALSE(widget<QComboBox>("PortCombo1")->isVisible());

    dialog.LinkList1.add_item("127.0.0.5 :TALVERN Krv824U Device.");
    dialog.LinkList1.set_list_index(0);
    auto* hubs = widget<QListView>("LinkList1");
    EXPECT_EQ(hubs->model()->rowCount(), 1);
    EXPECT_EQ(hubs->currentIndex().row(), 0);
    // The view renders to a non-null image.
    EXPECT_FALSE(view.grab().toImage().isNull());
}

TEST_F(SelectLinkViewTest, AHubPickedWithTheKeyboardOrAnAccessibilityClientIsTheOneLinkingTakes) {
    dialog.show();
    for (const char* hub : {"COM3 .....TALVERN Krv824U Device. ", "COM7 .....TALVERN Krv824U Device. ",
                            "COM9 .....TALVERN Krv824U Device. "})
        dialog.LinkList1.add_item(hub);
    int clicks = 0;
    dialog.LinkList1.on_click = [&] { ++clicks; };
    dialog.LinkList1.set_list_index(0);
    auto* hubs = widget<QListView>("LinkList1");
    EXPECT_EQ(clicks, 0);  // the model's own choice is no operator's click

    hubs->setFocus();
    // Down moves to row 1 and counts as one click.
    QTest::keyClick(hubs, Qt::Key_Down);
    EXPECT_EQ(dialog.LinkList1.list_index(), 1);
    EXPECT_EQ(clicks, 1);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(hubs);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* third = nullptr;
    for (int i = 0; i < list->childCount(); ++i)
        if (list->child(i)->text(QAccessible::Name).startsWith(QStringLiteral("COM9"))) third = list->child(i);
    ASSERT_NE(third, nullptr);
    // An accessibility client toggles the COM9 row, which picks row 2 and counts as a click.
    third->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(dialog.LinkList1.list_index(), 2);
    EXPECT_EQ(clicks, 2);

    // A click runs the handler once, even on the row already chosen.
    const QRect row = hubs->visualRect(hubs->model()->index(0, 0));
    // Clicking row 0 picks it, and clicking it again still runs the handler.
    QTest::mouseClick(hubs->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(dialog.LinkList1.list_index(), 0);
    EXPECT_EQ(clicks, 3);
    QTest::mouseClick(hubs->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(clicks, 4);
}

TEST_F(SelectLinkViewTest, ShownModallyUntilAButtonHidesTheForm) {
    QtOperatorHost host;
    host.attach(dialog, view);
    bool was_modal = false;
    bool survived_close = false;
    QTimer::singleShot(0, [&] {
        was_modal = QApplication::activeModalWidget() == &view;
        // Closing or rejecting the view leaves it and the form visible. Only Command2 hides it
        // here, and it also sets exit_requested.
        view.close();
        view.reject();
        survived_close = view.isVisible() && dialog.visible();
        widget<QPushButton>("Command2")->click();
    });
    host.show_modal(dialog);
    EXPECT_TRUE(was_modal);
    EXPECT_TRUE(survived_close);
    EXPECT_TRUE(console.state.exit_requested);
    EXPECT_FALSE(view.isVisible());
}

}  // namespace
}  // namespace talvern::qt

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <functional>

#include "core/console/console.h"
#include "qt/ip_address_view.h"
#include "qt/main_window_view.h"
#include "qt/power_history_window.h"
#include "qt/select_link_view.h"
#include "sim/virtual/virtual_platform.h"
#include "small_window_views.h"
#include "support/virtual_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// Roles of the controls an operator reads or works: each needs a name.
bool is_control(QAccessible::Role role) {
    switch (role) {
        case QAccessible::CheckBox:
        case QAccessible::PushButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::List:
        case QAccessible::ProgressBar:
        case QAccessible::Indicator:
        case QAccessible::PageTab:
        case QAccessible::ScrollBar:
        case QAccessible::MenuItem: return true;
        default: return false;
    }
}

// The name a screen reader says. On Linux a combo box's own name is its
// text; the label that names it is a "labelled by" relation.
QString said_name(QAccessibleInterface* element) {
    if (element->role() == QAccessible::ComboBox) {
        const auto labels = element->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return element->text(QAccessible::Name);
}

// Every showing element under `root`, as an accessibility client walks it.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
    if (root == nullptr || root->state().invisible) return;
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) walk(root->child(i), visit);
}

// Checks that every showing control of `window` has a name and that no two
// controls share name and description; returns how many controls it found.
int check_names(QWidget& window) {
    QSet<QString> seen;
    int controls = 0;
    walk(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* element) {
        if (!is_control(element->role())) return;
        // The edit part of a combo box goes by the combo's name.
        if (element->parent() != nullptr && element->parent()->role() == QAccessible::ComboBox) return;
        ++controls;
        const QString name = said_name(element).trimmed();
        const QString id = name + QLatin1Char('|') + element->text(QAccessible::Description);
        EXPECT_FALSE(name.isEmpty()) << "role " << element->role() << " in " << window.windowTitle().toStdString();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    });
    return controls;
}

// The showing element of `window` with this name and role.
QAccessibleInterface* find(QWidget& window, const QString& name, QAccessible::Role role) {
    QAccessibleInterface* found = nullptr;
    walk(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* element) {
        if (found == nullptr && element->role() == role && said_name(element) == name) found = element;
    });
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

class AccessibilityTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    AccessibilityTest() {
        dialog.SelectCombo1.add_item("USB/soft RS-232");
        for (int n = 1; n <= 16; ++n) dialog.PortCombo1.add_item("COM" + std::to_string(n));
        form.show();
        dialog.show();
    }

    QApplication& app = test_application();
    MainForm& form = console.main;
    SelectLinkForm& dialog = console.select_link;
    MainWindowView view{console};
    SelectLinkView dialog_view{dialog, &view};
};

TEST_F(AccessibilityTest, EveryControlOfBothWindowsHasANameThatTellsItApart) {
    for (QWidget* window : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&dialog_view)}) {
        for (int tab = 0; tab < 2; ++tab) {
            form.SSTab2.set_list_index(tab);
            EXPECT_GE(check_names(*window), window == &view && tab == 0 ? 100 : 6) << tab;
        }
    }
    // Values shown on the parametric tab are named per port and reading.
    form.SSTab2.set_list_index(1);
    EXPECT_NE(find(view, QStringLiteral("Port 24 determined class"), QAccessible::StaticText), nullptr);
}

TEST_F(AccessibilityTest, EveryControlOfTheSmallWindowsHasAName) {
    SmallWindowViews small{console, &view};
    PowerHistoryWindow history{console.history};
    const std::vector<std::pair<QWidget*, int>> windows{
        {&small.ranges, 25 + 2}, {&small.disconnect, 2},  {&small.countdown, 1}, {&small.progress, 2},
        {&small.key_in, 2},      {&small.port_dialog, 2}, {&small.about, 1},     {&history, 4}};
    for (const auto& [window, least] : windows) {
        window->show();
        EXPECT_GE(check_names(*window), least) << window->windowTitle().toStdString();
        window->hide();
    }
    // The second page of the range dialog: the community boxes.
    console.ip_address.SSTab1.set_list_index(1);
    small.ranges.show();
    EXPECT_GE(check_names(small.ranges), 2);
}

TEST_F(AccessibilityTest, NamesSayWhatAControlIsAndDescriptionsItsState) {
    QAccessibleInterface* lamp = find(view, QStringLiteral("Port 3 status"), QAccessible::Indicator);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->text(QAccessible::Description), QStringLiteral("Detecting"));
    form.Shape1[2].set_colour(colourGreen);
    EXPECT_EQ(lamp->text(QAccessible::Description), QStringLiteral("Port Connected"));
    form.Shape1[2].set_colour(0xE0E0E0);
    EXPECT_EQ(lamp->text(QAccessible::Description), QStringLiteral("No link"));
    EXPECT_EQ(
        find(view, QStringLiteral("LED key: Disable/Error"), QAccessible::Indicator)->text(QAccessible::Description),
        QStringLiteral("Disable/Error"));

    QAccessibleInterface* edit = find(view, QStringLiteral("Port 7 description"), QAccessible::EditableText);
    ASSERT_NE(edit, nullptr);
    form.Port_Description[6].set_text("Camera");
    EXPECT_EQ(edit->textInterface()->text(0, 6), QStringLiteral("Camera"));

    form.SSTab2.set_list_index(1);
    QAccessibleInterface* power = find(view, QStringLiteral("Port 1 power (mW)"), QAccessible::StaticText);
    ASSERT_NE(power, nullptr);
    form.PORT_POWER[0].set_caption("6500");
    EXPECT_EQ(power->text(QAccessible::Description), QStringLiteral("6500"));
    form.SOFTWARE_VERSION.set_caption("2.3");
    // The value beside its heading goes by the heading's words and says the value.
    QString revision;
    walk(QAccessible::queryAccessibleInterface(&view), [&](QAccessibleInterface* element) {
        if (element->text(QAccessible::Name) == QStringLiteral("Firmware Revision"))
            revision += element->text(QAccessible::Description) + QLatin1Char('|');
    });
    EXPECT_EQ(revision, QStringLiteral("|2.3|"));

    EXPECT_NE(find(dialog_view, QStringLiteral("Port"), QAccessible::ComboBox), nullptr);
    EXPECT_EQ(find(view, QStringLiteral("Link status"), QAccessible::StaticText)->text(QAccessible::Description),
              QStringLiteral("Not linked"));
}

TEST_F(AccessibilityTest, AToggleThroughTheAccessibilityInterfaceReachesTheModel) {
    form.SSTab2.set_list_index(0);
    QAccessibleInterface* enable = find(view, QStringLiteral("Port 5 enable"), QAccessible::CheckBox);
    ASSERT_NE(enable, nullptr);
    int clicks = 0;
    form.PORT_SYS_MGMNT_2[4].on_click = [&] { ++clicks; };
    enable->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 2000));
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[4].checked());
    EXPECT_TRUE(enable->state().checked);
}

TEST_F(AccessibilityTest, AnEditThroughTheAccessibilityInterfaceReachesTheModel) {
    // A client sets the text without typing a key, as a screen reader's edit does.
    const auto edit = [](QAccessibleInterface* box, const QString& text) {
        box->editableTextInterface()->replaceText(0, box->textInterface()->characterCount(), text);
    };
    IpAddressView ranges{console.ip_address, &view};
    console.ip_address.show();
    edit(find(ranges, QStringLiteral("Range row 1 field 1"), QAccessible::EditableText), QStringLiteral("10"));
    EXPECT_EQ(console.ip_address.Text(1).text(), "10");
    console.ip_address.SSTab1.set_list_index(1);
    edit(find(ranges, QStringLiteral("Read community"), QAccessible::EditableText), QStringLiteral("ro"));
    EXPECT_EQ(console.ip_address.txtRcomm.text(), "ro");

    // The system name is changed only through its dialog.
    form.System_Name.set_text("Rack 4");
    QAccessibleInterface* name = find(view, QStringLiteral("System ID/Name"), QAccessible::EditableText);
    ASSERT_NE(name, nullptr);
    edit(name, QStringLiteral("Other"));
    EXPECT_EQ(form.System_Name.text(), "Rack 4");
    EXPECT_EQ(name->textInterface()->text(0, name->textInterface()->characterCount()), QStringLiteral("Rack 4"));

    // The edit part of a combo box, and a disabled one that keeps its text.
    QAccessibleInterface* combo = find(view, QStringLiteral("Ports In System"), QAccessible::ComboBox);
    ASSERT_NE(combo, nullptr);
    QAccessibleInterface* count = nullptr;
    for (int i = 0; i < combo->childCount(); ++i)
        if (combo->child(i)->role() == QAccessible::EditableText) count = combo->child(i);
    ASSERT_NE(count, nullptr);
    edit(count, QStringLiteral("16"));
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "16");
    form.SYS_PORT_CNT.set_enabled(false);
    edit(count, QStringLiteral("8"));
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "16");
    EXPECT_EQ(count->textInterface()->text(0, count->textInterface()->characterCount()), QStringLiteral("16"));
}

}  // namespace
}  // namespace talvern::qt

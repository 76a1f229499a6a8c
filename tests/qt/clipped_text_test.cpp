/*
 * Checks that no visible label, check box, push button, line edit, group box or tab in the Qt
 * views cuts off its text. Each test fills the model forms with the widest values they take, then
 * builds the views. expect_no_clipped_text shows a window and compares each control's size with
 * the width of its text in the control's own font. text_width measures a caption the way Qt draws
 * it, and what() names the failing control in each failure message.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "core/console/console.h"
#include "qt/main_window_view.h"
#include "qt/select_link_view.h"
#include "sim/virtual/virtual_platform.h"
#include "small_window_views.h"
#include "support/virtual_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// Room a push button's frame and padding take from its text.
constexpr int buttonPadding = 8;

// Builds the failure message from the widget's class name, object name and window title, so a
// failed expectation points at one control in one window.
QString what(const QWidget* widget) {
    return widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() + QStringLiteral(" in ") +
           widget->window()->windowTitle();
}

// Returns the width of the widest line, because a caption with several lines needs only its
// longest line to fit.
int text_width(const QWidget* widget, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString shown = line;
        // A lone "&" marks a mnemonic and is not drawn, while "&&" draws one ampersand. The pair
        // is first turned into one character so that removing the lone ampersands leaves it
        // counted once.
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(shown));
    }
    return widest;
}

// Every caption and value of `window` fits the control that shows it.
void expect_no_clipped_text(QWidget& window) {
    // Showing the window lets its layouts give every child its real geometry before any size is
    // compared.
    window.show();
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Children hidden within the window are skipped, such as the controls on a tab page that
        // is not current.
        if (!widget->isVisibleTo(&window)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->text().isEmpty()) continue;
            // A word-wrapped label grows downward, so it needs the height its text takes at its
            // present width; other labels need their size hint's height.
            const int need = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), need) << what(label).toStdString();
            if (!label->wordWrap()) {
                // An unwrapped label cannot wrap its text, so its contents rect must also be as
                // wide as the longest line.
                EXPECT_GE(label->contentsRect().width(), text_width(label, label->text())) << what(label).toStdString();
            }
        } else if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
            if (!box->text().isEmpty()) {
                // The size hint of a check box includes the indicator and its spacing, so the box
                // is compared with the hint rather than with the bare text width.
                EXPECT_GE(box->width(), box->sizeHint().width()) << what(box).toStdString();
            }
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            // There is no empty-text check here; an empty caption simply needs buttonPadding
            // pixels.
            EXPECT_GE(button->width(), text_width(button, button->text()) + buttonPadding)
                << what(button).toStdString();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            // A line edit's frame takes room in the same way, so its value needs the same padding.
            EXPECT_GE(edit->width(), text_width(edit, edit->text()) + buttonPadding) << what(edit).toStdString();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            EXPECT_GE(group->width(), text_width(group, group->title())) << what(group).toStdString();
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            // Each tab is measured by its own rectangle, not by the width of the whole bar.
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_GE(tabs->tabRect(i).width(), text_width(tabs, tabs->tabText(i))) << what(tabs).toStdString();
        }
    }
}

// The console comes from testing::VirtualConsole, and app makes sure a QApplication exists before
// any view is built.
class ClippedTextTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    QApplication& app = test_application();
    MainForm& form = console.main;
};

TEST_F(ClippedTextTest, TheMainWindowShowsTheWidestValuesWhole) {
    MainWindowView view{console};
    // The widest values a hub reports, and descriptions of the full ten characters.
    for (std::size_t p = 0; p < portCount; ++p) {
        form.Port_Description[p].set_text("MEETING RM");
        form.PORT_DISC_R[p].set_caption("131070");
        form.PORT_CURRENT[p].set_caption("600");
        form.PORT_VOLTAGE[p].set_caption("57.0");
        form.PORT_POWER[p].set_caption("30000");
        form.PORT_CLASS_1[p].set_caption("18.5");
        form.PORT_CLASS_2[p].set_caption("4: 30W");
    }
    form.System_Name.set_text("KRV824U-24");
    form.SYSTEM_STATUS.set_caption("No Connection");
    form.show();
    // The controls on the page that is not current are skipped, so each of the two pages is made
    // current and checked in turn.
    for (int tab = 0; tab < 2; ++tab) {
        form.SSTab2.set_list_index(tab);
        expect_no_clipped_text(view);
    }
}

TEST_F(ClippedTextTest, TheDialogsShowTheirCaptionsWhole) {
    MainWindowView view{console};
    SelectLinkForm& link = console.select_link;
    link.SelectCombo1.add_item("USB/soft RS-232");
    link.SelectCombo1.add_item("SNMP/LAN & WAN");
    // A long device path checks that the path caption fits its window.
    link.PortPath.set_caption("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    SelectLinkView link_view{link, &view};
    SmallWindowViews small{console, &view};
    // Each window is checked and then hidden again before the next one is shown.
    for (QWidget* window :
         std::initializer_list<QWidget*>{&link_view, &small.ranges, &small.disconnect, &small.countdown,
                                         &small.progress, &small.key_in, &small.port_dialog, &small.about}) {
        expect_no_clipped_text(*window);
        window->hide();
    }
}

}  // namespace
}  // namespace talvern::qt

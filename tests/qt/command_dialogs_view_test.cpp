/*
 * Drives the dialog views through real Qt widgets and key and mouse events, with a virtual hub on
 * the simulated serial line and a virtual event loop. The tests check that clicks and typing reach
 * the model forms and the hub, and that model changes appear in the widgets. The fixture builds
 * every dialog view as a child of the main view. A dialog that opens modally is answered by a
 * handler given to rig.host.on_modal before the click that opens it; the handler runs while the
 * dialog is open, and the click returns only after that.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/app/startup.h"
#include "core/auxiliary/countdown.h"
#include "core/auxiliary/progress.h"
#include "core/console/console.h"
#include "core/panels/dialog_state_writer.h"
#include "core/snmp/snmp_session_writer.h"
#include "qt/about_dialog_view.h"
#include "qt/description_dialog_views.h"
#include "qt/main_window_view.h"
#include "qt/process_form_view.h"
#include "qt/waiting_view.h"
#include "sim/hub/virtual_hub.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// One second of simulated time, in the microseconds the virtual event loop counts.
constexpr sim::VirtualEventLoop::Micros second = 1'000'000;

// Presses and releases a key on `widget` as the keyboard does.
void press(QWidget* widget, int key, const QString& text = QString()) {
    // sendEvent delivers each event at once, so the key has landed by the time press returns.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &event);
    }
}

// Types `text` into `widget`, one key per character.
void type(QWidget* widget, const QString& text) {
    // The key code is the upper-case character, as letter keys report it, while the event's text
    // carries the character itself.
    for (const QChar c : text) press(widget, c.toUpper().unicode(), QString(c));
}

class CommandDialogsViewTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // Finds a child by object name. A missing child is recorded as a failure, and the null pointer
    // is still returned.
    template <class W>
    W* in(QWidget& window, const char* name) {
        W* found = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void link() {
        // The select-link dialog opens modally while the main window loads, so its answer (the
        // first port, then OK) is set up before loading starts.
        rig.host.on_modal("SelectLink", [this] {
            console.select_link.PortCombo1.choose(0);
            console.select_link.OKButton.click();
        });
        load_main_window(console);
        // Runs the simulated loop for one second after linking before the test goes on.
        rig.loop.run_for(second);
    }

    QApplication& app = test_application();
    sim::VirtualHub hub{rig.loop, rig.serial, 1};
    MainWindowView view{console};
    KeyInDialogView key_in{console.key_in_dialog, &view};
    PortDialogView port_dialog{console.port_dialog, &view};
    WaitingView waiting{console.waiting, &view};
    ProcessFormView progress{console.process_form, &view};
    AboutDialogView about{console.about_dialog, &view};
};

TEST_F(CommandDialogsViewTest, ClicksOnTheRealWidgetsReachTheModelAndTheHub) {
    // The hub starts with port 9 off, and three simulated seconds pass before the link is made.
    hub.model().set_port_enabled(9, false);
    rig.loop.run_for(3 * second);
    link();
    auto* enable = in<QCheckBox>(view, "PORT_SYS_MGMNT_2(9)");
    EXPECT_FALSE(enable->isChecked());
    enable->click();
    EXPECT_TRUE(console.main.PORT_SYS_MGMNT_2[9].checked());
    // Sending the port settings is what carries the ticked box to the hub, and the hub's model
    // then reports the port as enabled.
    in<QPushButton>(view, "TX_PRT_CTRL")->click();
    EXPECT_TRUE(hub.model().port_enabled(9));

    bool shown = false;
    rig.host.on_modal("KeyInDialog", [&] {
        // The title is read inside the handler because the dialog is hidden again once the click
        // below returns.
        shown = key_in.isVisible() && key_in.windowTitle() == QStringLiteral("Please Enter Port Description.");
        auto* button = in<QPushButton>(key_in, "Command1");
        auto* text = in<QLineEdit>(key_in, "Text1");
        EXPECT_EQ(button->text(), QStringLiteral("Edit"));
        EXPECT_FALSE(text->isEnabled());
        button->click();
        EXPECT_EQ(button->text(), QStringLiteral("Save"));
        EXPECT_TRUE(text->isEnabled());
        EXPECT_TRUE(text->text().isEmpty());
        // Only the first ten characters are kept: "Lab bench 42" becomes "Lab bench ", with the
        // trailing space as the tenth character.
        type(text, QStringLiteral("Lab bench 42"));  // the box takes ten
        EXPECT_EQ(console.key_in_dialog.Text1.text(), "Lab bench ");
        button->click();
    });
    // This click returns only after the handler has pressed Save and the dialog has closed.
    in<QPushButton>(view, "Command1(5)")->click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(key_in.isVisible());
    // One simulated second lets the saved description travel to the hub before it is checked
    // there.
    rig.loop.run_for(second);
    EXPECT_EQ(hub.model().port_description(5), "Lab bench ");
    EXPECT_EQ(in<QLineEdit>(view, "Port_Description(5)")->text(), QStringLiteral("Lab bench "));
}

TEST_F(CommandDialogsViewTest, EditPutsTheKeyboardInTheTextBox) {
    link();
    struct Edit {
        LinkType type;
        const char* button;  // on the main window
        QDialog* dialog;
        TextBox& text;
    };
    // Both buttons are tried under each link type. A serial link uses the key-in dialog, and an
    // SNMP link uses the port dialog.
    const std::vector<Edit> edits{
        {LinkType::serial, "Command1(4)", &key_in, console.key_in_dialog.Text1},
        {LinkType::serial, "Command2", &key_in, console.key_in_dialog.Text1},
        {LinkType::snmp, "Command1(4)", &port_dialog, console.port_dialog.Text1},
        {LinkType::snmp, "Command2", &port_dialog, console.port_dialog.Text1},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(std::string(edit.button) + (edit.type == LinkType::snmp ? " SNMP" : " serial"));
        // The connection type set here decides which dialog the button opens.
        console.state.connection_type = edit.type;
        std::string typed;
        // The operator works in the main window, then the dialog takes over.
        // The offscreen platform activates windows through queued events.
        view.activateWindow();
        QApplication::processEvents();
        rig.host.on_modal(edit.dialog->objectName().toStdString(), [&] {
            edit.dialog->activateWindow();
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), edit.dialog);
            auto* button = in<QPushButton>(*edit.dialog, "Command1");
            // A real mouse click moves focus the way the operator's would, so the widget with
            // focus afterwards must be the text box for the typed keys to land there.
            QTest::mouseClick(button, Qt::LeftButton);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_NE(focus, nullptr);
            if (focus) QTest::keyClicks(focus, QStringLiteral("Bench 7"));
            // The model's text is read before the second click saves and closes the dialog.
            typed = edit.text.text();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        in<QPushButton>(view, edit.button)->click();
        EXPECT_EQ(typed, "Bench 7");
        EXPECT_FALSE(edit.dialog->isVisible());
    }
}

TEST_F(CommandDialogsViewTest, DescriptionDialogsCloseBoxCancelsAndUnloads) {
    for (QDialog* dialog : {static_cast<QDialog*>(&key_in), static_cast<QDialog*>(&port_dialog)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        // Picks the model form behind this dialog so its visibility can be checked.
        Form& form = dialog == &key_in ? static_cast<Form&>(console.key_in_dialog) : console.port_dialog;
        DialogStateWriter dialogs(console.state.dialogs);
        // The dialog flags start cleared, so a cancelled flag afterwards can only come from the
        // close below.
        dialogs.set_cancelled(false);
        dialogs.set_saved(false);
        dialogs.set_edit_armed(false);
        form.show();
        in<QPushButton>(*dialog, "Command1")->click();
        type(in<QLineEdit>(*dialog, "Text1"), QStringLiteral("abc"));
        // Closing through the close box must cancel, hide both the form and the dialog, and empty
        // the text box.
        dialog->close();
        EXPECT_FALSE(form.visible());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(console.state.dialogs.cancelled());
        EXPECT_TRUE(in<QLineEdit>(*dialog, "Text1")->text().isEmpty());
    }
    EXPECT_EQ(port_dialog.windowTitle(), QStringLiteral("Talvern GUI"));
    EXPECT_EQ(in<QGroupBox>(port_dialog, "Frame1")->title(),
              QStringLiteral("Please Enter Port Description Max.10 Char."));
    EXPECT_EQ(in<QGroupBox>(key_in, "Frame1")->title(), QStringLiteral("Max.10 Characters"));
}

TEST_F(CommandDialogsViewTest, CountdownAndProgressHaveNoCloseBoxAndFollowTheirForms) {
    for (QDialog* dialog : {static_cast<QDialog*>(&waiting), static_cast<QDialog*>(&progress)}) {
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Talvern GUI"));
    }
    show_countdown(console, "Please Wait 10 sec.", 10, CountdownShow::modeless);
    EXPECT_TRUE(waiting.isVisible());
    // Neither closing the window nor pressing Escape hides the countdown; only its form does.
    waiting.close();
    press(&waiting, Qt::Key_Escape);
    EXPECT_TRUE(waiting.isVisible());
    EXPECT_EQ(in<QLabel>(waiting, "Label1")->text(), QStringLiteral("Please Wait 10 sec."));
    auto* seconds = in<QLineEdit>(waiting, "Text1");
    EXPECT_FALSE(seconds->isEnabled());
    EXPECT_TRUE(seconds->font().bold());
    rig.loop.run_for(3 * second + second / 2);
    EXPECT_EQ(seconds->text(), QStringLiteral("8 Sec."));
    // Nine more seconds bring the total to 12.5 seconds, past the ten-second count, so the dialog
    // has closed itself.
    rig.loop.run_for(9 * second);
    EXPECT_FALSE(waiting.isVisible());

    // The batch is marked active so that Command1 on the progress dialog has a batch to end.
    SnmpSessionWriter(console.state.snmp).set_batch_active(true);
    show_progress(console, 12);
    EXPECT_TRUE(progress.isVisible());
    auto* bar = in<QProgressBar>(progress, "ProgressBar1");
    EXPECT_EQ(bar->text(), QStringLiteral("50%"));
    EXPECT_EQ(in<QLabel>(progress, "Label1")->text(), QStringLiteral("Processing ........."));
    progress.close();
    EXPECT_TRUE(progress.isVisible());
    in<QPushButton>(progress, "Command1")->click();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(console.state.snmp.batch_active());
}

TEST_F(CommandDialogsViewTest, AboutBoxClosesOnOk) {
    rig.host.on_modal("AboutDialog", [this] {
        EXPECT_TRUE(about.isVisible());
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Talvern KRV824 GUI"));
        in<QPushButton>(about, "OKButton")->click();
    });
    console.main.AboutMe.click();
    EXPECT_FALSE(about.isVisible());
}

TEST_F(CommandDialogsViewTest, PortCountBoxDropsLetters) {
    console.main.show();
    auto* count = in<QComboBox>(view, "SYS_PORT_CNT");
    // The widget and the model are both cleared, so the result comes only from the typed keys.
    count->lineEdit()->clear();
    console.main.SYS_PORT_CNT.set_text("");
    // Letters and the minus sign are dropped while the digits are kept: "1x6-" leaves "16" in both
    // the widget and the model.
    type(count->lineEdit(), QStringLiteral("1x6-"));
    EXPECT_EQ(count->currentText(), QStringLiteral("16"));
    EXPECT_EQ(console.main.SYS_PORT_CNT.text(), "16");
}

}  // namespace
}  // namespace talvern::qt

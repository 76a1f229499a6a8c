/*
 * Checks that QtOperatorHost shows a form's attached view modally and returns when the form is
 * hidden. A view shown earlier without modality becomes modal while a caller waits, and is not
 * modal again when shown later without the host. Nested callers waiting on one form are all
 * released by one hide.
 */
#include "qt/qt_operator_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "core/forms/controls.h"
#include "qt/form_dialog.h"
#include "qt/widget_bindings.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

class QtOperatorHostTest : public ::testing::Test {
protected:
    // Binds the form to its dialog and registers the pair with the host, so show_modal(form) can
    // reach the view.
    QtOperatorHostTest() {
        bind_form(form, view);
        host.attach(form, view);
    }

    QApplication& app = test_application();
    Form form{"Waiting", "Talvern GUI"};
    FormDialog view{form, nullptr};
    QtOperatorHost host;
};

TEST_F(QtOperatorHostTest, ModalCallerOverAFormShownWithoutModalityWaitsWithItModal) {
    form.show();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    bool was_modal = false;
    bool hidden = false;
    // Runs inside show_modal's wait: it records whether the view is modal, then hides the form to
    // end the wait.
    QTimer::singleShot(0, [&] {
        was_modal = QApplication::activeModalWidget() == &view;
        form.hide();
        hidden = true;
    });
    host.show_modal(form);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(was_modal);
    EXPECT_FALSE(view.isVisible());

    // A later showing without the host is not modal.
    form.show();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    form.hide();
}

TEST_F(QtOperatorHostTest, ModalCallersNestedOnOneFormAllReturnWhenItIsHidden) {
    bool inner_returned = false;
    bool stuck = false;
    // The inner show_modal waits inside the outer one, and a single hide must release both
    // callers.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { form.hide(); });
        host.show_modal(form);
        inner_returned = true;
    });
    // Frees an outer caller left waiting.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // After 2 s, shows and hides again to free a stuck outer caller, and records that it was
    // needed.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        form.show();
        form.hide();
    });
    watchdog.start(2000);
    host.show_modal(form);
    EXPECT_TRUE(inner_returned);
    EXPECT_FALSE(stuck);
}

}  // namespace
}  // namespace talvern::qt

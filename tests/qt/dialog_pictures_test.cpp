/*
 * Draws each small dialog to a PNG picture after filling its form with typical values, and checks
 * that the picture is not blank. The views are wired to a WiredConsole on a virtual platform, and
 * showing each model form makes its view appear. The form is hidden again after it is grabbed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <set>

#include "core/auxiliary/countdown.h"
#include "core/auxiliary/progress.h"
#include "core/console/console.h"
#include "qt/about_dialog_view.h"
#include "qt/description_dialog_views.h"
#include "qt/main_window_view.h"
#include "qt/process_form_view.h"
#include "qt/waiting_view.h"
#include "sim/virtual/virtual_platform.h"
#include "support/wired_console.h"
#include "test_application.h"

namespace talvern::qt {
namespace {

// Draws each small window as the operator sees it in use. The pictures go to
// the folder named by TALVERN_DIALOG_SHOTS (tools/dialog_screenshots.sh runs
// this under Xvfb for docs/), otherwise to a temporary folder.
TEST(DialogPicturesTest, EachDialogDrawsItsControls) {
    // A QApplication must exist before any widget is built.
    test_application();
    sim::VirtualPlatform rig;
    testing::WiredConsole console{rig.platform()};
    MainWindowView view{console};
    KeyInDialogView key_in{console.key_in_dialog, &view};
    PortDialogView port_dialog{console.port_dialog, &view};
    WaitingView waiting{console.waiting, &view};
    ProcessFormView progress{console.process_form, &view};
    AboutDialogView about{console.about_dialog, &view};

    // The temporary folder and any pictures in it are removed when the test ends, so pictures are
    // kept only in a folder named by the environment variable.
    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariableIsSet("TALVERN_DIALOG_SHOTS")
                               ? qEnvironmentVariable("TALVERN_DIALOG_SHOTS")
                               : scratch.path();
    ASSERT_TRUE(QDir().mkpath(folder));

    console.key_in_dialog.set_caption("Please Enter Port Description.");
    console.key_in_dialog.Command1.set_caption("Edit");
    console.key_in_dialog.Text1.set_text("Camera 17 ");
    console.key_in_dialog.Text1.set_enabled(false);
    console.port_dialog.Command1.set_caption("Save");
    console.port_dialog.Text1.set_text("Lab bench");
    show_countdown(console, "Please Wait 5 sec.", 5, CountdownShow::modeless);
    show_progress(console, 18);

    const std::vector<std::pair<Form*, QWidget*>> windows{{&console.key_in_dialog, &key_in},
                                                          {&console.port_dialog, &port_dialog},
                                                          {&console.waiting, &waiting},
                                                          {&console.process_form, &progress},
                                                          {&console.about_dialog, &about}};
    for (const auto& [form, window] : windows) {
        SCOPED_TRACE(form->name());
        // Showing the form shows its view, and processing events lets the view lay itself out and
        // paint before it is grabbed.
        form->show();
        QApplication::processEvents();
        const QImage picture = window->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 150);
        // Sampling every third pixel in each direction counts the distinct colours quickly. More
        // than four of them means text and frames were drawn.
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 3)
            for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 4U);  // text and frames, not a blank window
        const QString file = folder + QStringLiteral("/dialog-") + QString::fromStdString(form->name()) + ".png";
        EXPECT_TRUE(picture.save(file));
        // Each form is hidden after its picture is taken, so the next window is drawn alone.
        form->hide();
    }
}

}  // namespace
}  // namespace talvern::qt

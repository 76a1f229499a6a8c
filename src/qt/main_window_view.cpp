/*
 * Builds the main window over the console's main form: a menu from PortSet, the two tabs and the
 * system frames side by side, and the status line, then binds the window to the form. The power
 * history window is made on first use and reused, and closing the window unloads the main form
 * unless the console has already ended.
 */
#include "qt/main_window_view.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "qt/link_status_label.h"
#include "qt/parametric_tab.h"
#include "qt/port_tab.h"
#include "qt/power_history_window.h"
#include "qt/system_frames.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {
// The windows were laid out for a small sans-serif font.
constexpr double windowFontPoints = 8.25;
}  // namespace

MainWindowView::MainWindowView(Console& console) : console_(console) {
    MainForm& form = console.main;
    QFont small = font();
    small.setPointSizeF(windowFontPoints);
    setFont(small);
    QMenu* menu = make_menu(form.PortSet, menuBar());
    for (Button* item :
         {&form.SetPort, &form.PowerHistoryMenu, &form.RecordReadings, &form.StopRecording, &form.AboutMe, &form.Exit})
        make_action(*item, menu);
    // The lambda captures this window, so the menu item only works while the window lives.
    form.PowerHistoryMenu.on_click = [this] { show_power_history(); };

    auto* master = new QWidget(this);
    auto* layout = new QHBoxLayout(master);
    auto* tabs = new QTabWidget(master);
    tabs->addTab(make_port_tab(form, tabs), QString());
    tabs->addTab(make_parametric_tab(form, tabs), QString());
    bind_tabs(form.SSTab2, *tabs);
    layout->addWidget(tabs, 0, Qt::AlignTop);
    layout->addWidget(make_system_frames(form, master), 0, Qt::AlignTop);
    setCentralWidget(master);
    add_status_line(console, *statusBar());
    bind_form(form, *this);
}

void MainWindowView::show_power_history() {
    // Parented to the main window, so it is deleted with it; later calls reuse it.
    if (!power_history_) power_history_ = new PowerHistoryWindow(console_.history, this);
    power_history_->show();
    // Refreshing after show, then raising and activating, brings an already open window up to date
    // and to the front.
    power_history_->refresh();
    power_history_->raise();
    power_history_->activateWindow();
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    // Skipping unload once the console has ended keeps it from being unloaded twice.
    if (!console_.ended()) unload_main_window(console_);
    event->accept();
}

}  // namespace talvern::qt

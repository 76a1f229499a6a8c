/*
 * Builds the link selection dialog from its form. Each widget comes from a make_ helper bound to
 * one form control and is placed on a fixed-size grid. bind_form is called last, so from then on
 * the dialog follows the form's caption and visibility. Together with the empty reject(), ignoring
 * the close event leaves the form's own buttons as the only way to hide the dialog.
 */
#include "qt/select_link_view.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/select_link_form.h"
#include "qt/accessible_text.h"
#include "qt/list_widgets.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

SelectLinkView::SelectLinkView(SelectLinkForm& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    QFont small = font();
    small.setPointSizeF(8.25);
    setFont(small);
    auto* grid = new QGridLayout(this);
    // SetFixedSize pins the dialog to its layout's size hint, so the operator cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    QLabel* type_label = make_label(form.Label1, this);
    grid->addWidget(type_label, 0, 0);
    QWidget* type = make_combo_box(form.SelectCombo1, this);
    set_accessible(type, QStringLiteral("Connection Type"));
    type_label->setBuddy(type);
    // The type combo spans columns 1 and 2, over both the port combo and the path label in the row
    // below.
    grid->addWidget(type, 0, 1, 1, 2);
    QLabel* port_label = make_label(form.Label2, this);
    grid->addWidget(port_label, 1, 0);
    QWidget* port = make_combo_box(form.PortCombo1, this);
    set_accessible(port, QStringLiteral("Port"));
    port_label->setBuddy(port);
    grid->addWidget(port, 1, 1);
    QLabel* path = make_label(form.PortPath, this);
    name_value_label(path, QStringLiteral("Serial device"));
    grid->addWidget(path, 1, 2);
    grid->addWidget(make_button(form.Command3, this), 2, 0, 1, 2);
    grid->addWidget(make_button(form.Command1, this), 2, 2);
    QWidget* progress = make_progress_bar(form.ProgressBar1, this);
    set_accessible(progress, QStringLiteral("Auto Scan progress"));
    grid->addWidget(progress, 3, 0, 1, 3);

    QGroupBox* frame = make_frame(form.ListFrame3, this);
    auto* list_column = new QVBoxLayout(frame);
    QWidget* hubs = make_list_box(form.LinkList1, frame);
    set_accessible(hubs, QStringLiteral("Connect List"));
    // The hub list takes the system's fixed-pitch font at the same 8.25 points as the rest of the
    // dialog, with a minimum of 360 by 110 pixels.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(8.25);
    hubs->setFont(fixed);
    hubs->setMinimumSize(360, 110);
    list_column->addWidget(hubs);
    list_column->addWidget(make_button(form.Command2, frame), 0, Qt::AlignLeft);
    grid->addWidget(frame, 4, 0, 1, 3);

    QPushButton* linking = make_button(form.OKButton, this);
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    linking->setDefault(true);
    grid->addWidget(linking, 5, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(make_label(form.Label3, this), 6, 0);
    QWidget* timeout = make_text_box(form.Text1, this);
    set_accessible(timeout, QStringLiteral("TimeOut (s)"));
    grid->addWidget(timeout, 6, 1);
    // Every child exists by this point, so the first sync sets the title and visibility of the
    // finished dialog.
    bind_form(form, *this);
}

// A window-manager close request leaves the dialog open; only the form's visibility can hide it.
void SelectLinkView::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace talvern::qt

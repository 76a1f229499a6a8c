/*
 * Builds the "Auto Scan IP Address Set" dialog from the form's controls. A tab widget holds two
 * pages: the ranges page, a grid of text boxes with separator labels and the form's scroll bar at
 * its right, and the communities page with the read and set community boxes. bind_tabs lets the
 * form's SSTab1 drive the tab widget, bind_form ties the window to the form, and the OK button
 * sits below at the right as the default. Close requests from the window system are ignored.
 */
#include "qt/ip_address_view.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/forms/ip_address_form.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

// "." between the octets, "--" between start and end of the last octet.
QLabel* separator(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(12);
    big.setBold(true);
    label->setFont(big);
    return label;
}

QWidget* make_ranges_page(IpAddressForm& form, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* row_with_bar = new QHBoxLayout(page);
    auto* grid = new QGridLayout;
    // Range row r sits in grid row 2r and the line above it in row 2r-1; fields take even columns
    // 0 to 8 and separators the odd ones, so row 1 is grid row 2 with its line in row 1 spanning
    // all nine columns.
    for (int row = 0; row < IpAddressForm::rowsPerPage; ++row) {
        if (row > 0) {
            auto* line = new QFrame(page);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            grid->addWidget(line, 2 * row - 1, 0, 1, 9);
        }
        for (int field = 0; field < 5; ++field) {
            // Controls are numbered from 1, five per row: row 0 uses Text(1) to Text(5), row 1
            // uses Text(6) to Text(10).
            QLineEdit* box = make_text_box(form.Text(5 * row + field + 1), page);
            box->setAlignment(Qt::AlignCenter);
            // Each box is as wide as "0000" in its font plus 12 px.
            box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
            box->setAccessibleName(QStringLiteral("Range row %1 field %2").arg(row + 1).arg(field + 1));
            grid->addWidget(box, 2 * row, 2 * field);
            // After fields 0 to 2 comes ".", after field 3 comes "--", and field 4 has none.
            if (field < 4)
                grid->addWidget(separator(field < 3 ? QStringLiteral(".") : QStringLiteral("--"), page), 2 * row,
                                2 * field + 1, Qt::AlignCenter);
        }
    }
    row_with_bar->addLayout(grid);
    QScrollBar* pages = make_scroll_bar(form.VScroll1, page);
    pages->setAccessibleName(QStringLiteral("Page of ranges"));
    row_with_bar->addWidget(pages);
    return page;
}

QWidget* make_community_page(IpAddressForm& form, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    QFont arial9(QStringLiteral("Arial"));
    arial9.setPointSize(9);
    grid->addWidget(make_label(form.Label21, page), 0, 0);
    QLineEdit* read = make_text_box(form.txtRcomm, page);
    read->setFont(arial9);
    read->setAccessibleName(QStringLiteral("Read community"));
    grid->addWidget(read, 0, 1);
    grid->addWidget(make_label(form.Label22, page), 1, 0);
    QLineEdit* set = make_text_box(form.txtScomm, page);
    set->setFont(arial9);
    set->setAccessibleName(QStringLiteral("Set community"));
    grid->addWidget(set, 1, 1);
    // The stretch in row 2 keeps both community rows at the top of the page.
    grid->setRowStretch(2, 1);
    return page;
}

}  // namespace

IpAddressView::IpAddressView(IpAddressForm& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    setFont(arial);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(make_ranges_page(form, tabs), QString());
    tabs->addTab(make_community_page(form, tabs), QString());
    bind_tabs(form.SSTab1, *tabs);
    column->addWidget(tabs);
    QPushButton* ok = make_button(form.Command1, this);
    ok->setDefault(true);
    column->addWidget(ok, 0, Qt::AlignRight);
    bind_form(form, *this);
}

// Ignoring the event keeps the dialog open on a close request from the window system.
void IpAddressView::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace talvern::qt

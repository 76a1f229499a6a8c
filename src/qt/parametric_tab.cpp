/*
 * Builds the parametric tab: two grids side by side, ports 0 to 11 and 12 to 23. Each grid has a
 * heading row from MainForm::parametricHeadings and one row per port: its frame caption, then one
 * label per reading taken from the form's control arrays. Each reading label gets an accessible
 * name made of the port's name and what the reading is, so the position of a heading, a control
 * array and a reading name must agree.
 */
#include "qt/parametric_tab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <array>

#include "core/forms/main_form.h"
#include "qt/accessible_text.h"
#include "qt/text_codec.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

constexpr int portsPerColumn = 12;

// What each reading of a port is called in its accessible name, in the order of the headings.
constexpr std::array<const char*, 7> readingNames{"discovery resistance (ohm)",
                                                  "discovery capacitance (uF)",
                                                  "current (mA)",
                                                  "voltage (V)",
                                                  "power (mW)",
                                                  "class current (mA)",
                                                  "determined class"};

QLayout* make_column(MainForm& form, int first_port, QWidget* parent) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    int column = 1;
    // Headings start in column 1; column 0 holds the port captions.
    for (const char* heading : MainForm::parametricHeadings) {
        auto* label = new QLabel(QString::fromLatin1(heading), parent);
        // A heading wraps at its blanks to the width of its longest word, so
        // that the two columns of ports fit a narrow screen.
        label->setWordWrap(true);
        int widest = 0;
        for (const QString& word : label->text().split(QLatin1Char(' ')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
        // With the width capped at the widest word plus 2 px, a two-word heading whose words
        // together are wider breaks into two lines.
        label->setMaximumWidth(widest + 2);
        grid->addWidget(label, 0, column++, Qt::AlignBottom);
    }
    // The k-th array here, the k-th entry of readingNames and the k-th heading all land in grid
    // column k+1.
    ControlArray<Label>* readings[] = {&form.PORT_DISC_R, &form.PORT_DISC_C,  &form.PORT_CURRENT, &form.PORT_VOLTAGE,
                                       &form.PORT_POWER,  &form.PORT_CLASS_1, &form.PORT_CLASS_2};
    for (int r = 0; r < portsPerColumn; ++r) {
        const int port = first_port + r;
        grid->addWidget(new QLabel(from_cp1252(MainForm::port_frame_caption(port)), parent), r + 1, 0);
        for (std::size_t k = 0; k < readingNames.size(); ++k) {
            // Arrays are indexed by port number, so the second column, starting at 12, uses
            // elements 12 to 23.
            QLabel* value = make_label((*readings[k])[static_cast<std::size_t>(port)], parent);
            name_value_label(
                value, port_name(static_cast<std::size_t>(port)) + QLatin1Char(' ') + QLatin1String(readingNames[k]));
            grid->addWidget(value, r + 1, static_cast<int>(k) + 1);
        }
    }
    // The stretch row after the last port row keeps the port rows packed at the top.
    grid->setRowStretch(portsPerColumn + 1, 1);
    return grid;
}

}  // namespace

QWidget* make_parametric_tab(MainForm& form, QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* layout = new QHBoxLayout(tab);
    layout->setSpacing(12);
    layout->addLayout(make_column(form, 0, tab));
    // The second grid starts where the first ends, at port 12.
    layout->addLayout(make_column(form, portsPerColumn, tab));
    return tab;
}

}  // namespace talvern::qt

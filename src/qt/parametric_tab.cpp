#include "qt/parametric_tab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "core/forms/main_form.h"
#include "qt/text_codec.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

constexpr int portsPerColumn = 12;

QLayout* make_column(MainForm& form, int first_port, QWidget* parent) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    int column = 1;
    for (const char* heading : MainForm::parametricHeadings) {
        auto* label = new QLabel(QString::fromLatin1(heading), parent);
        label->setWordWrap(true);
        grid->addWidget(label, 0, column++, Qt::AlignBottom);
    }
    ControlArray<Label>* readings[] = {&form.PORT_DISC_R, &form.PORT_DISC_C,  &form.PORT_CURRENT, &form.PORT_VOLTAGE,
                                       &form.PORT_POWER,  &form.PORT_CLASS_1, &form.PORT_CLASS_2};
    for (int r = 0; r < portsPerColumn; ++r) {
        const int port = first_port + r;
        grid->addWidget(new QLabel(from_cp1252(MainForm::port_frame_caption(port)), parent), r + 1, 0);
        column = 1;
        for (ControlArray<Label>* reading : readings)
            grid->addWidget(make_label((*reading)[static_cast<std::size_t>(port)], parent), r + 1, column++);
    }
    grid->setRowStretch(portsPerColumn + 1, 1);
    return grid;
}

}  // namespace

QWidget* make_parametric_tab(MainForm& form, QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* layout = new QHBoxLayout(tab);
    layout->setSpacing(12);
    layout->addLayout(make_column(form, 0, tab));
    layout->addLayout(make_column(form, portsPerColumn, tab));
    return tab;
}

}  // namespace talvern::qt

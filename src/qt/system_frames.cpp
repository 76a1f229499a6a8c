/*
 * Builds the column of frames beside the tabs from the main form's controls. Each private helper
 * makes one group box, lays its bound widgets out in a grid, row or column, and returns it.
 * make_system_frames stacks these frames, then the hub list and the legacy label, top to bottom in
 * the order of its calls. Every widget comes from a widget_bindings helper, so it keeps following
 * its control after construction. Parents are given at creation, so Qt deletes the whole column
 * with its panel.
 */
#include "qt/system_frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/main_form.h"
#include "qt/accessible_text.h"
#include "qt/list_widgets.h"
#include "qt/text_codec.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

// The Ports In System combo sits beside its label, three buttons fill two rows beneath it, and the
// four check boxes share row 3 across both columns.
QWidget* make_system_control(MainForm& form, QWidget* parent) {
    QGroupBox* frame = make_frame(form.Sys_Ctrl, parent);
    auto* grid = new QGridLayout(frame);
    QLabel* count_label = make_label(form.PortsInSystemLabel, frame);
    grid->addWidget(count_label, 0, 0);
    QComboBox* count = make_combo_box(form.SYS_PORT_CNT, frame);
    set_accessible(count, QStringLiteral("Ports In System"));
    count_label->setBuddy(count);
    // Leaves room for at least four characters whatever the combo's items are.
    count->setMinimumContentsLength(4);
    grid->addWidget(count, 0, 1);
    grid->addWidget(make_button(form.TX_SYS_CTRL, frame), 1, 0);
    grid->addWidget(make_button(form.Update_All, frame), 1, 1);
    grid->addWidget(make_button(form.Reset_GUI, frame), 2, 0);
    // The check boxes go into a nested horizontal layout that grid row 3 spans across both
    // columns; each is named from the table, while its visible caption still comes from its
    // control.
    auto* hidden = new QHBoxLayout;
    const std::pair<CheckBox*, const char*> boxes[] = {{&form.COMMON_CTRL_2, "Common control"},
                                                       {&form.CALIBRATE_CURRENT, "Calibrate current"},
                                                       {&form.AC_DISCONNECT_SELECT, "AC disconnect select"},
                                                       {&form.CALIBRATE, "Calibrate"}};
    for (const auto& [box, name] : boxes) {
        QCheckBox* widget = make_check_box(*box, frame);
        // QLatin1String reads each name as Latin-1; the table holds plain ASCII literals.
        set_accessible(widget, QLatin1String(name));
        hidden->addWidget(widget);
    }
    grid->addLayout(hidden, 3, 0, 1, 2);
    return frame;
}

// Row 0 holds the system name box with its edit button beside it; rows 1 to 3 pair each heading
// with the value label it names.
QWidget* make_system_info(MainForm& form, QWidget* parent) {
    QGroupBox* frame = make_frame(form.Sys_Info, parent);
    auto* grid = new QGridLayout(frame);
    QLabel* name_label = make_label(form.SystemNameLabel, frame);
    grid->addWidget(name_label, 0, 0);
    auto* name = new QHBoxLayout;
    QLineEdit* system_name = make_text_box(form.System_Name, frame);
    set_accessible(system_name, QStringLiteral("System ID/Name"));
    name_label->setBuddy(system_name);
    name->addWidget(system_name);
    QPushButton* edit = make_button(form.Command2, frame);
    // The edit button's accessible name is its text as read at this point, and the description
    // says what it edits.
    set_accessible(edit, edit->text(), QStringLiteral("Edits the system ID/name"));
    name->addWidget(edit);
    grid->addLayout(name, 0, 1);
    const std::pair<Label*, Label*> rows[] = {{&form.SoftwareVersionHeading, &form.SOFTWARE_VERSION},
                                              {&form.HardwareVersionHeading, &form.HARDWARE_VERSION},
                                              {&form.SystemStatusHeading, &form.SYSTEM_STATUS}};
    // Rows start at 1 because row 0 holds the system name; row++ moves down once per heading and
    // value pair.
    int row = 1;
    for (const auto& [heading, value] : rows) {
        grid->addWidget(make_label(*heading, frame), row, 0);
        QLabel* shown = make_label(*value, frame);
        // Each value label is named by its heading's caption, decoded from Windows-1252, so the
        // spoken value is tied to its heading, for example the software version.
        name_value_label(shown, from_cp1252(heading->caption()));
        grid->addWidget(shown, row++, 1);
    }
    return frame;
}

// One frame holding the given buttons in a single row, in the order listed; here it holds the
// restore-default and flash buttons under Frame3.
QWidget* make_button_frame(Frame& caption, std::initializer_list<Button*> buttons, QWidget* parent) {
    QGroupBox* frame = make_frame(caption, parent);
    auto* row = new QHBoxLayout(frame);
    for (Button* button : buttons) row->addWidget(make_button(*button, frame));
    return frame;
}

// Two buttons in a row, with the message label and the progress label stacked beneath them.
QWidget* make_download(MainForm& form, QWidget* parent) {
    QGroupBox* frame = make_frame(form.Frame5, parent);
    auto* column = new QVBoxLayout(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(make_button(form.button_bsl_entr_cmd, frame));
    buttons->addWidget(make_button(form.sw_download_button, frame));
    column->addLayout(buttons);
    QLabel* message = make_label(form.label_download_message, frame);
    name_value_label(message, QStringLiteral("Download message"));
    // With word wrap, a long message breaks across lines instead of widening the column.
    message->setWordWrap(true);
    column->addWidget(message);
    column->addWidget(make_label(form.download_progress, frame));
    return frame;
}

QWidget* make_log(MainForm& form, QWidget* parent) {
    QGroupBox* frame = make_frame(form.Frame1, parent);
    auto* column = new QVBoxLayout(frame);
    ModelComboBox* log = make_combo_box(form.DebugLog, frame);
    log->follow_growth_in_batches();
    set_accessible(log, QStringLiteral("Log"));
    // This policy with a minimum of 24 characters sizes the box by that length rather than by its
    // longest entry, so a long log line does not widen the column. The drop-down shows at most 20
    // entries before it scrolls.
    log->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    log->setMinimumContentsLength(24);
    log->setMaxVisibleItems(20);
    column->addWidget(log);
    column->addWidget(make_button(form.ClearDebugLog, frame), 0, Qt::AlignLeft);
    return frame;
}

}  // namespace

// With zero margins, the frames line up with the panel's edges. The trailing stretch takes any
// spare height below the legacy label, so the frames stay packed at the top.
QWidget* make_system_frames(MainForm& form, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(make_system_control(form, panel));
    column->addWidget(make_system_info(form, panel));
    column->addWidget(make_button_frame(form.Frame3, {&form.Restore_Default_Button, &form.Flash_Button}, panel));
    column->addWidget(make_download(form, panel));
    column->addWidget(make_log(form, panel));
    QWidget* hubs = make_list_box(form.SwitchList, panel);
    set_accessible(hubs, QStringLiteral("Hubs found"));
    // The hub list is capped at 90 pixels high, so a long list scrolls instead of stretching the
    // column.
    hubs->setMaximumHeight(90);
    column->addWidget(hubs);
    column->addWidget(make_label(form.Legacy_Label, panel));
    column->addStretch();
    return panel;
}

}  // namespace talvern::qt

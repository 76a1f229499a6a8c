/*
 * Builds the "Port Description" tab out of the form's controls. A row of port command check boxes
 * comes first, then twenty-four port frames in two columns of twelve, each column under its own
 * heading row, then a bottom row with the send button, the LED key and the note. Each widget comes
 * from a binding helper fed the form's control; per-port controls are taken by port index 0 to 23.
 * The width constants are shared by the frames and the headings, so each heading sits above the
 * control it names.
 */
#include "qt/port_tab.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/forms/main_form.h"
#include "qt/accessible_text.h"
#include "qt/control_binding.h"
#include "qt/lamp_widget.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

namespace {

// Port c * 12 + r sits in column c, row r, so with two columns port 15 is column 1, row 3.
constexpr int portsPerColumn = 12;
// The caption and enable widths, with the frame margin, are used both in make_port_frame and in
// make_headings; changing one in only one place puts the enable heading off its boxes.
constexpr int captionWidth = 52;
constexpr int enableWidth = 44;
constexpr int descriptionWidth = 96;
constexpr int frameMargin = 4;

// A port's frame: a framed row with its caption at the left.
QWidget* make_port_frame(MainForm& form, std::size_t port, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(frameMargin, 1, frameMargin, 1);
    auto* caption = new QLabel(frame);
    caption->setTextFormat(Qt::PlainText);
    caption->setFixedWidth(captionWidth);
    row->addWidget(caption);
    // The caption label takes its text from the port's Frame control through the binding. The
    // label is plain text, so the caption is never read as rich text.
    bind_control(form.Port_Frame[port], frame,
                 [caption](QFrame&, const Frame& c) { caption->setText(plain_caption(c.caption())); });
    // The port name starts every accessible name in the row, which tells the twenty-four rows
    // apart.
    const QString name = port_name(port);
    QCheckBox* enable = make_check_box(form.PORT_SYS_MGMNT_2[port], frame);
    set_accessible(enable, name + QStringLiteral(" enable"));
    enable->setFixedWidth(enableWidth);
    row->addWidget(enable);
    QLineEdit* description = make_text_box(form.Port_Description[port], frame);
    set_accessible(description, name + QStringLiteral(" description"));
    description->setFixedWidth(descriptionWidth);
    row->addWidget(description);
    QPushButton* edit = make_button(form.Command1[port], frame);
    // The button keeps its own text as accessible name and gets a description naming the port it
    // edits.
    set_accessible(edit, edit->text(), QStringLiteral("Edits the description of ") + name);
    edit->setFixedWidth(48);
    row->addWidget(edit);
    LampWidget* lamp = make_lamp(form.Shape1[port], frame);
    set_accessible(lamp, name + QStringLiteral(" status"));
    row->addWidget(lamp);
    QCheckBox* legacy = make_check_box(form.DETECT_LEGACY_1[port], frame);
    set_accessible(legacy, name + QStringLiteral(" legacy detect"));
    row->addWidget(legacy);
    QLabel* mode = make_label(form.PORT_STATUS[port], frame);
    name_value_label(mode, name + QStringLiteral(" mode"));
    row->addWidget(mode);
    // The stretch keeps the fixed-width controls packed to the left when the column is wider than
    // they are.
    row->addStretch();
    return frame;
}

QLayout* make_headings(MainForm& form, QWidget* parent) {
    // The row has no parent; the caller's addLayout takes it over.
    auto* row = new QHBoxLayout;
    // Margin and spacing rebuild the frame's left edge: border plus margin gives 5, then the
    // caption's 52 plus one layout gap. So the enable heading starts where the enable box does.
    row->setContentsMargins(frameMargin + 1, 0, frameMargin, 0);
    row->addSpacing(captionWidth + row->spacing());
    QLabel* enable = make_label(form.EnableHeading, parent);
    enable->setFixedWidth(enableWidth);
    row->addWidget(enable);
    row->addWidget(make_label(form.DescriptionHeading, parent));
    row->addWidget(make_label(form.LegacyHeading, parent));
    row->addStretch();
    return row;
}

QWidget* make_port_commands(MainForm& form, QWidget* parent) {
    QGroupBox* frame = make_frame(form.Frame4, parent);
    auto* row = new QHBoxLayout(frame);
    for (CheckBox* box : {&form.sel_24_ports_enable, &form.Interval_Update, &form.Detect_Legacy,
                          &form.all_24_ports_enable, &form.Update_Port_Status})
        row->addWidget(make_check_box(*box, frame));
    row->addStretch();
    return frame;
}

// The three key lamps sit above the words of the key label: the caption
// separates the words by runs of blanks.
QWidget* make_led_key(MainForm& form, QWidget* parent) {
    QGroupBox* frame = make_frame(form.Frame8, parent);
    auto* column = new QVBoxLayout(frame);
    auto* lamps = new QWidget(frame);
    // The lamp row has no layout, and the lamps are placed with move, so its height is taken from
    // a default lamp's size hint.
    lamps->setFixedHeight(LampWidget().sizeHint().height());
    QLabel* key = make_label(form.KeyLabel, frame);
    // Lamp positions are measured against the label's own text and font, so they follow whatever
    // caption the form gives it.
    const QString caption = key->text();
    const QFontMetrics metrics(key->font());
    Lamp* lamp_models[] = {&form.KeyLampDetecting, &form.KeyLampDisabled, &form.KeyLampConnected};
    // A word is a run of non-blanks joined by single blanks, so only two or more blanks part the
    // entries. For example, "A b  C" gives "A b" and "C".
    const QRegularExpression word(QStringLiteral("\\S+(?: \\S+)*"));
    auto words = word.globalMatch(caption);
    // Lamps pair with the caption's words in order: detecting, disabled, connected.
    for (Lamp* model : lamp_models) {
        LampWidget* lamp = make_lamp(*model, lamps);
        if (!words.hasNext()) break;
        const auto match = words.next();
        set_accessible(lamp, QStringLiteral("LED key: ") + match.captured());
        // The lamp is centred over its word. With 40 px of text before the word and a 30 px word,
        // the centre is 40 + 15 = 55, and a 14 px lamp moves to x = 48.
        const int centre = metrics.horizontalAdvance(caption.left(match.capturedStart())) +
                           metrics.horizontalAdvance(match.captured()) / 2;
        lamp->move(centre - lamp->width() / 2, 0);
    }
    column->addWidget(lamps);
    column->addWidget(key);
    // Placed by move, the lamps add nothing to any size hint, so the row must be at least as wide
    // as the caption or the right lamps are cut off.
    lamps->setMinimumWidth(metrics.horizontalAdvance(caption));
    return frame;
}

}  // namespace

QWidget* make_port_tab(MainForm& form, QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(4);
    layout->addWidget(make_port_commands(form, tab));

    auto* columns = new QHBoxLayout;
    for (int c = 0; c < 2; ++c) {
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        column->addLayout(make_headings(form, tab));
        for (int r = 0; r < portsPerColumn; ++r)
            column->addWidget(make_port_frame(form, static_cast<std::size_t>(c * portsPerColumn + r), tab));
        columns->addLayout(column);
    }
    layout->addLayout(columns);

    auto* bottom = new QHBoxLayout;
    // The button and the note keep to the top of the row beside the taller LED key frame.
    bottom->addWidget(make_button(form.TX_PRT_CTRL, tab), 0, Qt::AlignTop);
    bottom->addWidget(make_led_key(form, tab));
    QLabel* note = make_label(form.NoteLabel, tab);
    note->setWordWrap(true);
    // The note's first line ends where its run of blanks begins.
    const QString first_line = note->text().section(QStringLiteral("  "), 0, 0);
    // The width is the first line plus 8 pixels, so word wrap breaks the rest below it. With no
    // double blank, section returns the whole text, and the note stays on one line.
    note->setFixedWidth(QFontMetrics(note->font()).horizontalAdvance(first_line) + 8);
    bottom->addWidget(note, 0, Qt::AlignTop);
    bottom->addStretch();
    layout->addLayout(bottom);
    return tab;
}

}  // namespace talvern::qt

/*
 * Makes Qt widgets that mirror core controls and pass the operator's actions back to them. Each
 * make_ function creates a widget, connects its user signal to the control, and gives bind_control
 * an update lambda that copies the control's state into the widget. Menus, actions and forms
 * instead register their own sync lambda with add_listener and run it once. Control text is
 * Windows-1252 and is converted only through text_codec. Where a widget update from the control
 * would echo back to it, a flag or QSignalBlocker stops the echo.
 */
#include "qt/widget_bindings.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <memory>

#include "qt/accessible_text.h"
#include "qt/control_binding.h"
#include "qt/lamp_widget.h"
#include "qt/text_codec.h"

namespace talvern::qt {

namespace {

// Any value other than vbChecked or vbGrayed, out-of-range values included, shows as unchecked.
Qt::CheckState check_state(int value) {
    switch (value) {
        case vbChecked: return Qt::Checked;
        case vbGrayed: return Qt::PartiallyChecked;
        default: return Qt::Unchecked;
    }
}

// A check box whose click goes to its control; the control's value, not
// the widget, decides what the box shows. A toggle that bypasses the click
// (an accessibility client's toggle action) goes to the control too.
class ModelCheckBox : public QCheckBox {
public:
    ModelCheckBox(CheckBox& model, QWidget* parent) : QCheckBox(parent), model_(model) {
        // toggled fires on every change of the checked state, including the control's own
        // setCheckState. When the box already shows the control's value, nothing is clicked, so
        // updates from the control never click it again.
        connect(this, &QAbstractButton::toggled, this, [this] {
            if (checkState() == check_state(model_.value())) return;
            model_.click();
            setCheckState(check_state(model_.value()));
        });
    }

protected:
    // Replaces QCheckBox's own advance on a click: the control decides the new state. A control
    // whose click leaves it checked keeps the box checked. The toggled signal that setCheckState
    // emits finds the box matching the control and returns.
    void nextCheckState() override {
        model_.click();
        setCheckState(check_state(model_.value()));
    }

private:
    CheckBox& model_;
};

// Hands a text box's typed keys to its key filter; a key it refuses is dropped.
class KeyFilter : public QObject {
public:
    KeyFilter(TextBox& box, QObject* parent) : QObject(parent), box_(box) {}

protected:
    // Returning true swallows the key, so the QLineEdit never sees it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Backspace types no printable text, so the check below would let it through; it is asked
        // about separately as character code 8.
        if (key->key() == Qt::Key_Backspace) return !box_.accepts_key(8);
        // Keys that type no character (arrows, Delete, shortcuts) pass.
        if (key->text().isEmpty() || !key->text().at(0).isPrint()) return false;
        // Only the first UTF-16 unit of the key's text is asked about; typing 'a' asks
        // accepts_key(97).
        return !box_.accepts_key(key->text().at(0).unicode());
    }

private:
    TextBox& box_;
};

}  // namespace

QLabel* make_label(Label& label, QWidget* parent) {
    auto* widget = new QLabel(parent);
    // Plain text format stops captions from being read as rich-text markup.
    widget->setTextFormat(Qt::PlainText);
    return bind_control(label, widget, [](QLabel& w, const Label& c) {
        w.setText(plain_caption(c.caption()));
        // A label named for what it shows (a value) says the value in its description.
        if (!w.accessibleName().isEmpty()) w.setAccessibleDescription(w.text());
        const QColor colour = QColor::fromRgb(c.fore_colour());
        // When the colour is unchanged, the palette is left alone on repeated updates.
        if (w.palette().color(QPalette::WindowText) == colour) return;
        QPalette palette = w.palette();
        palette.setColor(QPalette::WindowText, colour);
        w.setPalette(palette);
    });
}

QGroupBox* make_frame(Frame& frame, QWidget* parent) {
    return bind_control(frame, new QGroupBox(parent),
                        [](QGroupBox& w, const Frame& c) { w.setTitle(from_cp1252(c.caption())); });
}

QPushButton* make_button(Button& button, QWidget* parent) {
    auto* widget = new QPushButton(parent);
    // The lambda holds the control by reference, so the control must outlive the widget.
    QObject::connect(widget, &QPushButton::clicked, [&button] { button.click(); });
    return bind_control(button, widget, [](QPushButton& w, const Button& c) { w.setText(from_cp1252(c.caption())); });
}

QMenu* make_menu(Label& caption, QMenuBar* bar) {
    QMenu* menu = bar->addMenu(QString());
    menu->setObjectName(QString::fromStdString(caption.name()));
    // The QPointer becomes null when the menu is deleted, so a caption listener that outlives the
    // menu does nothing.
    const QPointer<QMenu> guard(menu);
    auto sync = [guard, &caption] {
        if (!guard) return;
        guard->setTitle(from_cp1252(caption.caption()));
        // Visibility is set on the menu's action in the bar, which shows the title; the menu's own
        // visibility belongs to its popup.
        guard->menuAction()->setVisible(caption.visible());
        guard->setEnabled(caption.enabled());
    };
    caption.add_listener(sync);
    // Running the sync once starts the menu with the caption's current state, before any change is
    // reported.
    sync();
    return menu;
}

QAction* make_action(Button& button, QMenu* menu) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromStdString(button.name()));
    QObject::connect(action, &QAction::triggered, [&button] { button.click(); });
    const QPointer<QAction> guard(action);
    auto sync = [guard, &button] {
        if (!guard) return;
        guard->setText(from_cp1252(button.caption()));
        guard->setVisible(button.visible());
        guard->setEnabled(button.enabled());
        guard->setToolTip(from_cp1252(button.tooltip()));
    };
    button.add_listener(sync);
    sync();
    return action;
}

QCheckBox* make_check_box(CheckBox& box, QWidget* parent) {
    return bind_control(box, new ModelCheckBox(box, parent), [](QCheckBox& w, const CheckBox& c) {
        w.setText(from_cp1252(c.caption()));
        w.setCheckState(check_state(c.value()));
    });
}

QLineEdit* make_text_box(TextBox& box, QWidget* parent) {
    auto* widget = new QLineEdit(parent);
    // Every change but the control's own goes to the control: typed keys and
    // an accessibility client's edit, which sets the text without a key. A
    // locked or disabled box keeps the control's text.
    auto from_control = std::make_shared<bool>(false);
    QObject::connect(widget, &QLineEdit::textChanged, [&box, widget, from_control](const QString& text) {
        if (*from_control) return;
        // When the operator types into a locked box, the handler writes the control's text back,
        // and the flag keeps that reset from re-entering the handler.
        if (!box.locked() && box.enabled()) return box.set_text(to_cp1252(text));
        *from_control = true;
        widget->setText(from_cp1252(box.text()));
        *from_control = false;
    });
    // A max_length of zero or less leaves QLineEdit's default limit.
    if (box.max_length() > 0) widget->setMaxLength(static_cast<int>(box.max_length()));
    // The filter is parented to the widget, so it is deleted along with it.
    if (box.accepts_key) widget->installEventFilter(new KeyFilter(box, widget));
    return bind_control(box, widget, [from_control](QLineEdit& w, const TextBox& c) {
        w.setReadOnly(c.locked());
        const QString text = from_cp1252(c.text());
        // An unchanged text is not set again, so QLineEdit does not reset its cursor.
        if (w.text() == text) return;
        *from_control = true;
        w.setText(text);
        *from_control = false;
    });
}

LampWidget* make_lamp(Lamp& lamp, QWidget* parent) {
    return bind_control(lamp, new LampWidget(parent), [](LampWidget& w, const Lamp& c) {
        w.set_colour(QColor::fromRgb(c.colour()));
        w.setAccessibleDescription(lamp_meaning(c.colour()));
    });
}

QProgressBar* make_progress_bar(ProgressBar& bar, QWidget* parent) {
    return bind_control(bar, new QProgressBar(parent), [](QProgressBar& w, const ProgressBar& c) {
        w.setRange(c.min(), c.max());
        w.setValue(c.value());
    });
}

QScrollBar* make_scroll_bar(ScrollBar& bar, QWidget* parent) {
    auto* widget = new QScrollBar(Qt::Vertical, parent);
    // With a page step of 1, clicking the trough moves one unit, the same as an arrow.
    widget->setPageStep(1);
    QObject::connect(widget, &QScrollBar::valueChanged, [&bar](int value) { bar.set_value(value); });
    return bind_control(bar, widget, [](QScrollBar& w, const ScrollBar& c) {
        // The blocker keeps setRange and setValue from emitting valueChanged, which would
        // otherwise send the control's own value back through set_value.
        const QSignalBlocker blocker(&w);
        w.setRange(c.min(), c.max());
        w.setValue(c.value());
    });
}

void bind_tabs(ListControl& tabs, QTabWidget& widget) {
    widget.setObjectName(QString::fromStdString(tabs.name()));
    QObject::connect(&widget, &QTabWidget::currentChanged, [&tabs](int index) { tabs.choose(index); });
    bind_control(tabs, &widget, [](QTabWidget& w, const ListControl& c) {
        const QSignalBlocker blocker(&w);
        // Only tabs that exist both as pages and as items are retitled; with 3 pages and 5 items,
        // tabs 0 to 2 change.
        for (int i = 0; i < std::min(w.count(), c.list_count()); ++i)
            w.setTabText(i, from_cp1252(c.items()[static_cast<std::size_t>(i)]));
        // A negative or out-of-range index leaves the current tab unchanged; the blocker keeps
        // currentChanged from calling choose back.
        if (c.list_index() >= 0 && c.list_index() < w.count()) w.setCurrentIndex(c.list_index());
    });
}

void bind_form(Form& form, QWidget& window) {
    window.setObjectName(QString::fromStdString(form.name()));
    const QPointer<QWidget> guard(&window);
    auto sync = [guard, &form] {
        if (!guard) return;
        guard->setWindowTitle(from_cp1252(form.caption()));
        // On a top-level window, setVisible shows or hides it, so the form's visible flag opens
        // and closes the window.
        guard->setVisible(form.visible());
    };
    form.add_listener(sync);
    sync();
}

}  // namespace talvern::qt

#pragma once

#include "core/forms/controls.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QScrollBar;
class QPushButton;
class QTabWidget;
class QWidget;

namespace talvern::qt {

class LampWidget;

// Each function makes a widget that shows its control and hands the
// operator's actions to it; `parent` owns the widget. Captions keep the
// "&" mnemonic rule: "&&" shows one ampersand.
QLabel* make_label(Label& label, QWidget* parent);
QGroupBox* make_frame(Frame& frame, QWidget* parent);
QPushButton* make_button(Button& button, QWidget* parent);
QMenu* make_menu(Label& caption, QMenuBar* bar);
QAction* make_action(Button& button, QMenu* menu);
QCheckBox* make_check_box(CheckBox& box, QWidget* parent);
QLineEdit* make_text_box(TextBox& box, QWidget* parent);
LampWidget* make_lamp(Lamp& lamp, QWidget* parent);
QProgressBar* make_progress_bar(ProgressBar& bar, QWidget* parent);
QScrollBar* make_scroll_bar(ScrollBar& bar, QWidget* parent);

// A tab widget whose pages are already added: tab captions and the current
// tab follow the control's items and selection; the operator's choice of a
// tab goes to the control.
void bind_tabs(ListControl& tabs, QTabWidget& widget);

// A window that follows its form's caption and visibility.
void bind_form(Form& form, QWidget& window);

}  // namespace talvern::qt

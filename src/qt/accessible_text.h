#pragma once

#include <QString>

#include "core/forms/controls.h"

class QLabel;
class QWidget;

namespace talvern::qt {

// What a screen reader says for a control, and what an accessibility client
// finds it by. A control with a caption keeps its caption as its name; one
// without gets a name here, and a control that shows a state says the state
// in its accessible description.

// The meaning of a status lamp's colour, in the words of the LED key.
QString lamp_meaning(Colour colour);

// Names a widget and, when given, describes it.
void set_accessible(QWidget* widget, const QString& name, const QString& description = QString());

// Names a label that shows a value; its description is the value it shows,
// now and after every change of its caption.
void name_value_label(QLabel* label, const QString& name);

// "Port 3": the name of port index 2 in accessible names.
QString port_name(std::size_t index);

}  // namespace talvern::qt

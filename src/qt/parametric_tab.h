#pragma once

class QWidget;

namespace talvern {
class MainForm;
}

namespace talvern::qt {

// The tab "Parametric Information": seven readings per port under their
// column headings, in two columns of twelve ports.
QWidget* make_parametric_tab(MainForm& form, QWidget* parent);

}  // namespace talvern::qt

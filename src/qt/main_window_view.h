#pragma once

#include <QMainWindow>

namespace talvern {
class Console;
}

namespace talvern::qt {

// The main window "Talvern KRV824 GUI" over the console's main form: the
// menu, the two tabs and the system frames. Closing it unloads the main
// window, which ends the program.
class MainWindowView : public QMainWindow {
public:
    explicit MainWindowView(Console& console);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Console& console_;
};

}  // namespace talvern::qt

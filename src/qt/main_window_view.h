#pragma once

#include <QMainWindow>

namespace talvern {
class Console;
}

namespace talvern::qt {

class PowerHistoryWindow;

// The main window "Talvern KRV824 GUI" over the console's main form: the
// menu, the two tabs and the system frames. Closing it unloads the main
// window, which ends the program.
class MainWindowView : public QMainWindow {
public:
    explicit MainWindowView(Console& console);

    // The non-modal "Power History" window, made the first time it is shown.
    void show_power_history();
    PowerHistoryWindow* power_history() const { return power_history_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Console& console_;
    PowerHistoryWindow* power_history_ = nullptr;
};

}  // namespace talvern::qt

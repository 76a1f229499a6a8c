/*
 * Holds the platform references and the console's forms, and provides shutdown and file paths.
 * end_program stops every timer, closes the port and hides the windows before calling on_end; the
 * path helpers join a configured folder with a file name.
 */
#include "core/console/console.h"

#include "core/platform/event_loop.h"
#include "core/platform/operator_host.h"
#include "core/platform/serial_port.h"

namespace talvern {

Console::Console(const Platform& p) : platform(p), loop(p.loop), serial(p.serial), main(p.loop), waiting(p.loop) {}

void Console::end_program() {
    // The ended_ flag makes any later call do nothing, so on_end fires at most once.
    if (ended_) return;
    ended_ = true;
    for (Timer* timer :
         {&main.Timer1, &main.Timer2, &main.LinkTimer, &main.SnmpTimer, &main.download_timer, &waiting.WaitingTimer})
        timer->set_enabled(false);
    if (serial.port_open()) serial.close();
    select_link.hide();
    ip_address.hide();
    disconnect.hide();
    main.hide();
    if (on_end) on_end();
}

void Console::message(const std::string& text) {
    platform.host.message_box(text, MainForm::applicationTitle, MessageButtons::ok);
}

std::string Console::program_file(const std::string& name) const {
    std::string folder = platform.program_folder;
    // A separator is added only when missing: "/opt/t" and "IPset.INI" give "/opt/t/IPset.INI",
    // and an empty folder leaves the bare name.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

std::string Console::settings_file() const {
    return platform.settings_file.empty() ? program_file("IPset.INI") : platform.settings_file;
}

std::string Console::mib_file(const std::string& name) const {
    // An empty MIB folder falls back to the program folder.
    if (platform.mib_folder.empty()) return program_file(name);
    std::string folder = platform.mib_folder;
    if (folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace talvern

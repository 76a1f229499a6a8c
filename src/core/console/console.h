#pragma once

#include <functional>
#include <string>

#include "core/forms/about_dialog.h"
#include "core/forms/description_dialogs.h"
#include "core/forms/disconnect_form.h"
#include "core/forms/ip_address_form.h"
#include "core/forms/main_form.h"
#include "core/forms/process_form.h"
#include "core/forms/select_link_form.h"
#include "core/forms/waiting.h"
#include "core/history/power_history.h"
#include "core/platform/log_sink.h"
#include "core/state/link_state.h"
#include "core/state/operation.h"

namespace talvern {

class EventLoop;
class SerialPort;
class SnmpManager;
class SnmpScanner;
class MibStore;
class OperatorHost;
class Profile;
class WindowProbe;

// Everything outside the console's own behaviour.
struct Platform {
    EventLoop& loop;
    SerialPort& serial;    // MSComm1
    SnmpManager& snmp;     // the main window's SnmpManager
    SnmpScanner& scanner;  // the link dialog's Manager1: the auto-scan's gets
    MibStore& mibs;
    OperatorHost& host;
    Profile& profile;
    WindowProbe& windows;
    std::string program_folder;
    std::string settings_file = {};  // IPset.INI; empty: in the program folder
    std::string mib_folder = {};     // the MIB files; empty: the program folder
    LogSink& log = silent_log();     // diagnostic lines, apart from the window's log
};

// One console: its windows, its shared state and the platform it runs on.
class Console {
public:
    // A console with no handler connected yet: wire_console (core/app/wiring.h)
    // connects them, so that the console itself depends on no subsystem.
    explicit Console(const Platform& platform);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Platform platform;
    EventLoop& loop;
    SerialPort& serial;
    LinkState state;
    Operations operations;  // who is told how the operator's operations end
    MainForm main;
    SelectLinkForm select_link;
    IpAddressForm ip_address;
    DisconnectForm disconnect;
    PowerHistory history;
    Waiting waiting;
    ProcessForm process_form;
    KeyInDialog key_in_dialog;
    PortDialog port_dialog;
    AboutDialog about_dialog;

    // The program ends: the console stops all work; the host quits.
    void end_program();
    bool ended() const { return ended_; }
    std::function<void()> on_end;

    // Where the serial receive routine hands the system status telemetry
    // and, during a download, every other chunk.
    std::function<void(const Bytes&)> on_status_telemetry;
    std::function<void(const Bytes&)> on_download_reply;

    // Shows a message box with an OK button and the application title.
    void message(const std::string& text);

    // A file in the program's folder.
    std::string program_file(const std::string& name) const;
    // The settings file IPset.INI.
    std::string settings_file() const;
    // A MIB file.
    std::string mib_file(const std::string& name) const;

private:
    bool ended_ = false;
};

}  // namespace talvern

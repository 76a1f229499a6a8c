/*
 * Builds a console platform on the real Qt event loop and Qt serial port, with inert
 * implementations for the rest. HandsOffOperator records messages and lets modal forms run until
 * the console hides them. NoSnmp answers SNMP, MIB and scanner calls with failure or nothing, and
 * NoWindows reports that no window exists. program_folder_for writes an IPset.INI pointing COM1 at
 * a serial link, and RealTimeConsole holds every piece that platform() hands out.
 */
#pragma once

#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/platform/ini_profile.h"
#include "core/platform/operator_host.h"
#include "core/platform/snmp_manager.h"
#include "core/platform/snmp_scanner.h"
#include "core/platform/window_probe.h"
#include "integration/qt_app.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_serial_port.h"

namespace talvern::testing {

// An operator who never touches anything: messages are recorded, modal
// forms wait (events running) until the console hides them.
class HandsOffOperator : public OperatorHost {
public:
    explicit HandsOffOperator(EventLoop& loop) : loop_(loop) {}
    MessageAnswer message_box(const std::string& text, const std::string&, MessageButtons) override {
        messages.push_back(text);
        // Every message box is recorded and answered OK, whatever its buttons.
        return MessageAnswer::ok;
    }
    std::string open_file(const OpenFileRequest&) override { return ""; }
    std::string save_file(const OpenFileRequest&) override { return ""; }
    void show_modal(Form& form) override {
        form.show();
        QElapsedTimer clock;
        clock.start();
        while (form.visible() && messages.empty() && clock.elapsed() < 10'000) loop_.process_events(50);
        form.hide();
    }
    std::vector<std::string> messages;

private:
    EventLoop& loop_;
};

class NoSnmp : public SnmpManager, public MibStore, public SnmpScanner {
public:
    // Opening and sending both fail with "not used", so any console code that reaches SNMP here
    // sees a failure.
    SnmpSendResult open() override { return {false, "not used"}; }
    void close() override {}
    void set_timeout_ms(int) override {}
    void set_agent(const std::string&) override {}
    std::string agent() const override { return ""; }
    SnmpSendResult send(SnmpRequest&) override { return {false, "not used"}; }
    void set_on_reply(std::function<void()>) override {}
    bool load_mib(const std::string&) override { return false; }
    std::string object_identifier(const std::string&) const override { return ""; }
    void send_get(int, const std::string&, const std::string&, const std::string&, int) override {}
    std::vector<ScanAnswer> collect() override { return {}; }
    void cancel_all() override {}
};

class NoWindows : public WindowProbe {
public:
    bool window_exists(const std::string&) const override { return false; }
};

// A program folder whose IPset.INI maps COM1 to `serial_link`.
inline std::filesystem::path program_folder_for(const std::string& tag, const std::string& serial_link) {
    const auto folder = std::filesystem::temp_directory_path() / ("talvern-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "IPset.INI") << "[Serial]\r\nCOM1=" << serial_link << "\r\n";
    return folder;
}

// The console's core on the real Qt loop and serial port.
struct RealTimeConsole {
    // host(loop) is valid because loop is declared before host and so is constructed first.
    explicit RealTimeConsole(const std::filesystem::path& program_folder)
        : folder(program_folder), serial(folder.string()), host(loop) {}

    // The single NoSnmp member serves as the SNMP manager, the MIB store and the scanner.
    Platform platform() { return Platform{loop, serial, snmp, snmp, snmp, host, profile, windows, folder.string()}; }

    // This is declared first, so the Qt application exists before the loop and the serial port are
    // constructed.
    bool qt_ready = (ensure_qt_app(), true);
    std::filesystem::path folder;
    qt::QtEventLoop loop;
    qt::QtSerialPort serial;
    NoSnmp snmp;
    HandsOffOperator host;
    IniProfile profile;
    NoWindows windows;
};

}  // namespace talvern::testing

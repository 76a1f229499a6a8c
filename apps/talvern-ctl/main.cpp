// talvern-ctl: the console's core on the command line, on the same seams as
// talvern-gui (the Qt event loop without widgets, QSerialPort, net-snmp),
// with the same settings file and MIB files.
#include <QCoreApplication>
#include <QString>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/app/wiring.h"
#include "core/console/console.h"
#include "core/ctl/ctl_host.h"
#include "core/ctl/ctl_request.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/run_ctl.h"
#include "core/platform/ini_profile.h"
#include "core/platform/private_folder_profile.h"
#include "metrics/prometheus_exporter.h"
#include "netsnmp/netsnmp_manager.h"
#include "netsnmp/netsnmp_mib_store.h"
#include "netsnmp/netsnmp_scanner.h"
#include "netsnmp/snmp_agent_port.h"
#include "qt/gui_environment.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_log_sink.h"
#include "qt/qt_serial_port.h"
#include "qt/text_codec.h"
#include "qt/x11_window_probe.h"

namespace {

// Written only by the signal handler and read through CtlIo's interruption check. Being volatile
// sig_atomic_t keeps the write from the handler well defined.
volatile std::sig_atomic_t interrupted = 0;

void on_interrupt(int) { interrupted = 1; }

}  // namespace

int main(int argc, char* argv[]) {
    // Constructed before QCoreApplication, so it is destroyed after it as locals unwind in reverse
    // order.
    const talvern::qt::RuntimeFolder runtime;
    QCoreApplication app(argc, argv);
    std::vector<std::string> arguments;
    // Texts for the hub (names, descriptions) are Windows-1252 bytes; the
    // command line is in the locale's encoding.
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(talvern::qt::to_cp1252(argument));
    const talvern::ParsedCtl parsed = talvern::parse_ctl_arguments(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "talvern-ctl: " << parsed.error << "\n";
        // The exit status for a parse error is chosen by usage_exit_code from the converted
        // arguments, not fixed here.
        return talvern::usage_exit_code(arguments);
    }
    const talvern::CtlRequest& request = parsed.request;
    if (request.version) {
        std::cout << "talvern-ctl " << TALVERN_VERSION << "\n";
        return talvern::ctlDone;
    }

    const talvern::qt::ProgramFiles files = talvern::qt::program_files(request.ini);
    const std::string& ipset = files.settings.path;
    talvern::IniProfile ini_files;
    talvern::PrivateFolderProfile profile(ini_files, files.settings.private_folder);
    // The SNMP port and version are read from the settings file through the private-folder profile
    // before the manager and scanner that take them are built.
    const int snmp_port = talvern::snmp_agent_port(profile, ipset);
    talvern::qt::QtEventLoop loop;
    talvern::qt::QtSerialPort serial(files.folder);
    serial.set_settings_file(files.settings);
    talvern::NetSnmpMibStore mibs(files.mib_folder);
    talvern::NetSnmpManager snmp(files.mib_folder, snmp_port, &loop);
    snmp.set_version(talvern::snmp_version(profile, ipset));
    talvern::NetSnmpScanner scanner(files.mib_folder, snmp_port);
    scanner.set_version(talvern::snmp_version(profile, ipset));
    talvern::CtlHost host(loop);
    talvern::qt::X11WindowProbe windows;
    talvern::qt::QtLogSink log;
    // The console receives every platform seam, with CtlHost standing in for the operator.
    // wire_console connects its parts before any signal handler is installed or command runs.
    talvern::Console console(
        {loop, serial, snmp, scanner, mibs, host, profile, windows, files.folder, ipset, files.mib_folder, log});
    talvern::wire_console(console);

    // Once these handlers are installed, Ctrl+C or SIGTERM no longer ends the process. The signal
    // only sets the flag, which run_ctl can see through io's interruption callback.
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    // The last member converts hub text from Windows-1252 back to the locale's encoding for the
    // terminal, mirroring the conversion of the arguments above.
    talvern::CtlIo io{
        std::cout, std::cerr, [] { return interrupted != 0; },
        [](const std::string& text) { return talvern::qt::from_cp1252(text).toLocal8Bit().toStdString(); }};
    // export serves its metrics from the start, before the hub answers.
    std::unique_ptr<talvern::metrics::PrometheusExporter> exporter;
    // No exporter is made when export is only asked for its help.
    if (request.command == "export" && !request.help) {
        try {
            // If listening on request.listen fails, the constructor throws. This ends the program
            // with ctlFailed before any link to the hub is opened.
            exporter = std::make_unique<talvern::metrics::PrometheusExporter>(request.listen);
        } catch (const std::exception& error) {
            std::cerr << "talvern-ctl: " << error.what() << "\n";
            return talvern::ctlFailed;
        }
        std::cerr << "talvern-ctl: serving " << exporter->url() << std::endl;
        // io keeps a raw pointer. The exporter lives until main returns, which is after run_ctl
        // has finished with it.
        io.snapshots = exporter.get();
    }
    return talvern::run_ctl(console, host, request, io);
}

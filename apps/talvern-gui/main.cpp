// talvern-gui: the console on Qt, the serial port on QSerialPort and SNMP on
// net-snmp. IPset.INI and the MIB files are where program_files finds them.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "core/app/startup.h"
#include "core/app/wiring.h"
#include "core/console/console.h"
#include "core/link/hub_entries.h"
#include "core/link/link_shortcut.h"
#include "core/platform/ini_profile.h"
#include "core/platform/private_folder_profile.h"
#include "core/recording/recording.h"
#include "netsnmp/netsnmp_manager.h"
#include "netsnmp/netsnmp_mib_store.h"
#include "netsnmp/netsnmp_scanner.h"
#include "netsnmp/snmp_agent_port.h"
#include "qt/auxiliary_views.h"
#include "qt/disconnect_view.h"
#include "qt/gui_environment.h"
#include "qt/ip_address_view.h"
#include "qt/main_window_view.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_log_sink.h"
#include "qt/qt_operator_host.h"
#include "qt/qt_serial_port.h"
#include "qt/select_link_view.h"
#include "qt/x11_window_probe.h"

int main(int argc, char* argv[]) {
    // Without a screen the offscreen platform serves to answer --help and to
    // report the missing display, instead of Qt aborting.
    const bool display = talvern::qt::display_available();
    // This must happen before QApplication is constructed, because the platform plugin is chosen
    // from the environment at that point.
    if (!display) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own event loop rather than glib's, unless the user chose: it changes
    // the descriptors it watches without waking itself, as the serial port has
    // it do twice per exchange.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    const talvern::qt::RuntimeFolder runtime;
    QApplication app(argc, argv);
    // Closing windows never ends the event loop. The program ends only through console.on_end, set
    // below, which calls quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop entry's name: window managers match the windows to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.talvern.Console"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Console for Krv824U Power-over-Ethernet hubs."));
    parser.addHelpOption();
    const QCommandLineOption version_option(QStringLiteral("version"), QStringLiteral("Print the version."));
    parser.addOption(version_option);
    const QCommandLineOption link_option(
        QStringLiteral("link"),
        QStringLiteral("Link to a hub at start-up: on a serial port (COM1 to COM16), or by SNMP to the agent at a "
                       "dotted IPv4 address (UDP port 161, or [SNMP] Port of IPset.INI)."),
        QStringLiteral("COMn|ADDRESS"));
    parser.addOption(link_option);
    const QCommandLineOption record_option(
        QStringLiteral("record"),
        QStringLiteral("Record every reading to this CSV file from start-up (appended to when its columns match); "
                       "with --link, for unattended logging."),
        QStringLiteral("FILE"));
    parser.addOption(record_option);
    const QCommandLineOption ini_option(
        QStringLiteral("ini"),
        QStringLiteral("The settings file (port mapping, SNMP port and communities, scan ranges) instead of "
                       "IPset.INI in the program's folder or, when there is none, in $XDG_CONFIG_HOME/talvern "
                       "(~/.config/talvern)."),
        QStringLiteral("FILE"));
    parser.addOption(ini_option);
    // Parse errors exit with 2 before the display check, so they are reported even on the
    // offscreen platform.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "talvern-gui: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version_option)) {
        std::printf("talvern-gui %s\n", TALVERN_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "talvern-gui: unexpected argument %s\n", qPrintable(parser.positionalArguments().first()));
        return 2;
    }
    std::optional<int> link_port;
    std::string link_agent;
    if (parser.isSet(link_option)) {
        const std::string target = parser.value(link_option).toStdString();
        // The target is first tried as a COM name and then as a dotted IPv4 address. A value that
        // is neither exits with 2. A COM name sets link_port, and an address leaves link_port
        // empty and is kept in link_agent, so at most one of the two is ever set.
        link_port = talvern::com_port_from_name(target);
        if (!link_port && !talvern::is_dotted_ipv4(target)) {
            std::fprintf(stderr, "talvern-gui: --link wants a port from COM1 to COM16 or a dotted IPv4 address\n");
            return 2;
        }
        if (!link_port) link_agent = target;
    }
    // The missing display is reported only after help, version and argument checks. It exits with
    // 1, not the 2 used for usage errors.
    if (!display) {
        std::fprintf(stderr,
                     "talvern-gui: no display (DISPLAY and WAYLAND_DISPLAY are not set); run it in a desktop session, "
                     "or on a virtual screen with xvfb-run\n");
        return 1;
    }

    const talvern::qt::ProgramFiles files =
        talvern::qt::program_files(QFile::encodeName(parser.value(ini_option)).toStdString());
    const std::string& ipset = files.settings.path;
    talvern::IniProfile ini_files;
    talvern::PrivateFolderProfile profile(ini_files, files.settings.private_folder);
    // The SNMP port and version come from the settings file through the profile before the SNMP
    // manager and scanner are built. The port is passed to their constructors, and the version is
    // set right after each one is built.
    const int snmp_port = talvern::snmp_agent_port(profile, ipset);
    talvern::qt::QtEventLoop loop;
    talvern::qt::QtSerialPort serial(files.folder);
    serial.set_settings_file(files.settings);
    talvern::NetSnmpMibStore mibs(files.mib_folder);
    talvern::NetSnmpManager snmp(files.mib_folder, snmp_port, &loop);
    snmp.set_version(talvern::snmp_version(profile, ipset));
    talvern::NetSnmpScanner scanner(files.mib_folder, snmp_port);
    scanner.set_version(talvern::snmp_version(profile, ipset));
    // The host is given to the console at construction. Each dialog view is attached to it only
    // after the console exists, because every view is built over a part of the console.
    talvern::qt::QtOperatorHost host;
    talvern::qt::X11WindowProbe windows;
    talvern::qt::QtLogSink log;
    talvern::Console console(
        {loop, serial, snmp, scanner, mibs, host, profile, windows, files.folder, ipset, files.mib_folder, log});
    talvern::wire_console(console);

    talvern::qt::MainWindowView main_window(console);
    // The link and disconnect dialogs are parented to the main window. The ranges dialog is
    // created with no parent.
    talvern::qt::SelectLinkView link_dialog(console.select_link, &main_window);
    host.attach(console.select_link, link_dialog);
    talvern::qt::IpAddressView ranges_dialog(console.ip_address, nullptr);
    host.attach(console.ip_address, ranges_dialog);
    talvern::qt::DisconnectView disconnect_dialog(console.disconnect, &main_window);
    host.attach(console.disconnect, disconnect_dialog);
    talvern::qt::make_auxiliary_views(console, host, main_window);
    // This is the only quit path in this file, since quitting on the last closed window is turned
    // off above.
    console.on_end = [] { QCoreApplication::quit(); };
    // Only one of these two calls can run, because link_agent is filled only when no COM port was
    // parsed.
    if (link_port) talvern::link_when_dialog_first_shown(console, *link_port);
    if (!link_agent.empty()) talvern::link_agent_when_dialog_first_shown(console, link_agent);
    if (parser.isSet(record_option)) {
        // If a recording cannot start, the program ends with 2 before the main window is loaded,
        // instead of running without the log that --record asked for.
        const std::string error =
            talvern::start_recording(console, QFile::encodeName(parser.value(record_option)).toStdString());
        if (!error.empty()) {
            std::fprintf(stderr, "talvern-gui: %s\n", error.c_str());
            return 2;
        }
    }
    // A zero-delay single shot runs load_main_window only once exec below has started the event
    // loop.
    QTimer::singleShot(0, [&console] { talvern::load_main_window(console); });
    return QApplication::exec();
}

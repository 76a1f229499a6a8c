#pragma once

#include <optional>
#include <string>
#include <vector>

namespace talvern {

// Exit codes of talvern-ctl.
enum CtlExit { ctlDone = 0, ctlFailed = 1, ctlUsage = 2 };

// One talvern-ctl command line, read.
struct CtlRequest {
    std::string command;            // "status", "port", ... "" with --help alone
    std::vector<std::string> args;  // the words after the command
    std::string link;               // --link: "COMn" or a dotted IPv4 address
    std::optional<int> com_port;    // --link as a serial port number
    std::string ini;                // --ini: the settings file instead of the usual IPset.INI
    bool json = false;              // status --json
    bool csv = false;               // watch --csv
    double interval_s = 0;          // watch --interval: at least this long between lines
    bool force = false;             // download --force: send a file the check finds fault with
    std::vector<int> ports;         // port LIST: the ports named, ascending
    std::optional<double> off_s;    // port LIST cycle --off: seconds the ports stay off
    std::optional<double> warn;     // check --warn: the consumption-to-budget ratio that warns
    std::optional<double> crit;     // check --crit: the ratio that is critical
    bool no_header = false;         // watch --csv --no-header: rows only, to append to a file
    std::string listen;             // export: the metrics server's ADDR:PORT
    bool help = false;
    bool version = false;  // --version: print the program's version
};

struct ParsedCtl {
    CtlRequest request;
    std::string error;  // not empty: the command line is refused, with this reason
};

// Reads the arguments after the program name.
ParsedCtl parse_ctl_arguments(const std::vector<std::string>& arguments);

// The exit code of a refused command line: 2, but 3 (UNKNOWN) for check,
// whose 2 means CRITICAL to the monitoring system.
int usage_exit_code(const std::vector<std::string>& arguments);

// --help of the program (command "") or of one command.
std::string ctl_usage(const std::string& command);

}  // namespace talvern

/*
 * Reads the talvern-ctl command line into a CtlRequest and holds each command's help text. A table
 * of command specs gives each command's count of words, whether it needs --link, and its usage.
 * parse_ctl_arguments reads options wherever they stand, then checks the command against the
 * table, then its words, then which options belong to which command, and fills in derived fields
 * such as com_port and the default listen address. Every check returns at its first fault with the
 * request as read so far and one reason.
 */
#include "core/ctl/ctl_request.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/ctl/port_list.h"
#include "core/link/hub_entries.h"

namespace talvern {

namespace {

// Descriptions and the system name hold at most this many characters.
constexpr std::size_t textMax = 10;

// One command's row: the fewest and most words after the command name, whether --link is required,
// and the help text, whose first line is also its synopsis in the program's help.
struct CommandSpec {
    const char* name;
    std::size_t min_args;
    std::size_t max_args;
    bool needs_link;
    const char* usage;
};

// The order of the entries is the order of the Commands list in ctl_usage; the array size must
// equal the count of entries.
constexpr std::array<CommandSpec, 16> commands{{
    {"status", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS status [--json]\n"
     "  Prints the system values and the table of the 24 ports as the window shows\n"
     "  them after one read sweep. --json prints one JSON document instead: numbers\n"
     "  as numbers, units in the key names.\n"},
    {"port", 2, 2, true,
     "talvern-ctl --link COMn|ADDRESS port LIST|all on|off|cycle [--off S]\n"
     "  Switches the ports of LIST (\"3\", \"3,7\", \"1-4\"), or every port, with \"Send\n"
     "  Port Control\", then reads the hub's settings back and fails when the hub does\n"
     "  not show the change. cycle switches them off, waits S seconds (5 by default)\n"
     "  and switches them on again. Ports listed in [Protect] Ports= of the settings\n"
     "  file are never cycled or switched off.\n"},
    {"describe", 2, 2, true,
     "talvern-ctl --link COMn|ADDRESS describe N TEXT\n"
     "  Sets the description of port N (1 to 24) to TEXT (at most 10 characters), then\n"
     "  reads it back from the hub.\n"},
    {"name", 1, 1, true,
     "talvern-ctl --link COMn|ADDRESS name TEXT\n"
     "  Sets the hub's system name to TEXT (at most 10 characters), then reads it back.\n"},
    {"reset", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS reset\n"
     "  \"System Reset\": resets the hub and waits until it answers again.\n"},
    {"save", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS save\n"
     "  \"Save Parameters to Flash\": the hub keeps its settings over a restart.\n"},
    {"defaults", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS defaults\n"
     "  \"Restore Factory Defaults\", then waits until the hub answers again.\n"},
    {"refresh", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS refresh\n"
     "  \"Update System\": asks the hub for its values once more and waits for them.\n"},
    {"download", 1, 1, true,
     "talvern-ctl --link COMn download FILE [--force]\n"
     "  Downloads the firmware in the S-record FILE (.s19, .s99) over the serial link.\n"
     "  The file is checked first; --force sends a file the check finds fault with.\n"
     "  Progress goes to standard error; the exit code says whether the hub took it.\n"},
    {"backup", 1, 1, true,
     "talvern-ctl --link COMn|ADDRESS backup FILE\n"
     "  Writes the hub's settings (name, port count, and per port the enable, priority,\n"
     "  limit, legacy detection, description and power-management flags) to FILE as\n"
     "  JSON. Over SNMP only what the link reads is kept: name, enables, descriptions.\n"},
    {"restore", 1, 1, true,
     "talvern-ctl --link COMn|ADDRESS restore FILE\n"
     "  Writes the settings of a backup FILE to the hub, then reads them back. A file\n"
     "  that does not read, or is for another port count, is refused before anything\n"
     "  is sent.\n"},
    {"check", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS check [--warn R] [--crit R]\n"
     "  A monitoring plugin: one status line with performance data; exit 0 OK, 1\n"
     "  WARNING, 2 CRITICAL, 3 UNKNOWN. Consumption over R of the budget warns (0.8)\n"
     "  or is critical (0.9); a port in fault is critical, a hub that does not answer\n"
     "  too. Disabled and empty ports never alert.\n"},
    {"scan", 1, 1, false,
     "talvern-ctl [--ini FILE] scan serial|ip|RANGE\n"
     "  The auto-scan: \"serial\" asks COM1 to COM16, \"ip\" every scan range of the\n"
     "  settings file at once, a RANGE such as 10.0.0.1-254 every address of it, for\n"
     "  the hub's part number. Prints one hub per line.\n"},
    {"watch", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS watch [--csv [--no-header]] [--interval S]\n"
     "  Prints a line per read sweep (a CSV row with --csv, after its header unless\n"
     "  --no-header) until interrupted; --interval S leaves at least S seconds between\n"
     "  lines. A lost hub is asked again every few seconds; --csv marks the gap and\n"
     "  the return with a row each.\n"},
    {"export", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS export [--listen ADDR:PORT]\n"
     "  Keeps the link and serves the hub's readings at http://ADDR:PORT/metrics for\n"
     "  Prometheus (127.0.0.1:9824 unless --listen; port 0 takes a free one), from the\n"
     "  latest read sweep, until interrupted. A lost hub is asked again every few\n"
     "  seconds; meanwhile talvern_up is 0 and no reading is served.\n"},
    {"help", 0, 1, false, "talvern-ctl help [COMMAND]\n  The help of the program or of one command.\n"},
}};

// The metrics server's address unless --listen names another.
constexpr const char* defaultListen = "127.0.0.1:9824";

// "a.b.c.d:port", the port from 0 (any free one) to 65535.
bool is_listen_address(const std::string& text) {
    // The last colon splits address from port; the address part must pass the dotted IPv4 check.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || !is_dotted_ipv4(text.substr(0, colon))) return false;
    const std::string port = text.substr(colon + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    return !port.empty() && error == std::errc{} && end == port.data() + port.size() && value >= 0 && value <= 65535;
}

// A linear search over the table; null for an unknown name, which the callers turn into a "no
// command" message.
const CommandSpec* find_command(const std::string& name) {
    for (const CommandSpec& spec : commands)
        if (name == spec.name) return &spec;
    return nullptr;
}

std::optional<double> ratio(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Accepts a finite number above 0 and at most 10 with nothing after it: "0.8" gives 0.8, while
    // "0", "-1", "11", "0.8x" and "inf" give nullopt.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value <= 0 || value > 10)
        return std::nullopt;
    return value;
}

std::optional<int> port_number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be an integer from 1 to 24: "07" reads as 7, while "+7" fails because
    // from_chars takes no plus sign, and "25" fails the range.
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 24) return std::nullopt;
    return value;
}

std::optional<double> seconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Seconds from 0 to 86400 inclusive, fractions allowed: "2.5" passes, "-1", "86401" and "nan"
    // do not.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0 || value > 86400)
        return std::nullopt;
    return value;
}

// "a.b.c.d-e": a dotted IPv4 address, then the last octet of the range's other end.
bool is_scan_range(const std::string& text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos || !is_dotted_ipv4(text.substr(0, dash))) return false;
    const std::string last = text.substr(dash + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), value);
    return error == std::errc{} && end == last.data() + last.size() && !last.empty() && value >= 0 && value <= 255;
}

// What is wrong with the words of a known command, or "".
std::string check_args(CtlRequest& r) {
    // Runs only after the word count was checked against the spec, so a[0] and a[1] exist where
    // the command requires them; help may have no word, hence its empty test.
    const auto& a = r.args;
    if (r.command == "port") {
        if (a[0] != "all") {
            const PortList list = parse_port_list(a[0]);
            if (!list.error.empty())
                return "port wants a port number from 1 to 24, a list such as 3,7 or 1-4, or \"all\": " + list.error;
            // The named ports are stored here; with "all" r.ports is left empty.
            r.ports = list.ports;
        }
        if (a[1] != "on" && a[1] != "off" && a[1] != "cycle") return "port wants \"on\" or \"off\", or \"cycle\"";
        // Checked after the action word, so "all" with on or off is accepted and only "all cycle"
        // is refused.
        if (a[0] == "all" && a[1] == "cycle") return "cycle wants a list of ports, not \"all\"";
    } else if (r.command == "backup" || r.command == "restore") {
        if (a[0].empty()) return r.command + " wants a file name";
    } else if (r.command == "describe") {
        if (!port_number(a[0])) return "describe wants a port number from 1 to 24";
        // size() counts bytes, so the 10-character limit applies to the text's bytes as given.
        if (a[1].size() > textMax) return "the hub keeps at most 10 characters of a description";
    } else if (r.command == "name") {
        if (a[0].size() > textMax) return "the hub keeps at most 10 characters of its name";
    } else if (r.command == "scan") {
        if (a[0] != "serial" && a[0] != "ip" && !is_scan_range(a[0]))
            return "scan wants \"serial\" or a range such as 10.0.0.1-254, or \"ip\" for every range of the settings "
                   "file";
    } else if (r.command == "help") {
        // help alone is valid; a word after it must name a known command.
        if (!a.empty() && !find_command(a[0])) return "no command \"" + a[0] + "\"";
    }
    return "";
}

}  // namespace

ParsedCtl parse_ctl_arguments(const std::vector<std::string>& arguments) {
    ParsedCtl parsed;
    CtlRequest& r = parsed.request;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Takes the next argument as the option's value and moves i past it, or sets parsed.error
        // to "wants a value" when the option is the last argument; each caller then returns parsed
        // with that error.
        const auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                parsed.error = std::string(option) + " wants a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (word == "--help" || word == "-h") {
            r.help = true;
        } else if (word == "--version") {
            r.version = true;
        } else if (word == "--json") {
            r.json = true;
        } else if (word == "--csv") {
            r.csv = true;
        } else if (word == "--force") {
            r.force = true;
        } else if (word == "--no-header") {
            r.no_header = true;
        } else if (word == "--off") {
            const auto v = value("--off");
            if (!v) return parsed;
            r.off_s = seconds(*v);
            // Returns the request as read so far together with the reason; options later on the
            // line are not read.
            if (!r.off_s) return {r, "--off wants seconds from 0 to 86400"};
        } else if (word == "--warn" || word == "--crit") {
            const auto v = value(word.c_str());
            if (!v) return parsed;
            (word == "--warn" ? r.warn : r.crit) = ratio(*v);
            if (!(word == "--warn" ? r.warn : r.crit))
                return {r, word + " wants a ratio of consumption to budget, such as 0.8"};
        } else if (word == "--listen") {
            const auto v = value("--listen");
            if (!v) return parsed;
            if (!is_listen_address(*v))
                return {r, "--listen wants a dotted IPv4 address and a port, such as 127.0.0.1:9824"};
            r.listen = *v;
        } else if (word == "--link") {
            const auto v = value("--link");
            if (!v) return parsed;
            r.link = *v;
        } else if (word == "--ini") {
            const auto v = value("--ini");
            if (!v) return parsed;
            if (v->empty()) return {r, "--ini wants a file name"};
            r.ini = *v;
        } else if (word == "--interval") {
            const auto v = value("--interval");
            if (!v) return parsed;
            const auto s = seconds(*v);
            if (!s) return {r, "--interval wants seconds from 0 to 86400"};
            r.interval_s = *s;
        } else if (word == "--") {
            // Everything after "--" is taken as words, even texts starting with "-", such as a
            // description "-x".
            words.insert(words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        } else if (word.size() > 1 && word[0] == '-') {
            return {r, "unknown option " + word + " (a text that starts with \"-\" goes after \"--\")"};
        } else {
            words.push_back(word);
        }
    }
    // --help or --version with no command is valid and leaves command empty, which ctl_usage takes
    // as the program's help.
    if (words.empty()) {
        if (!r.help && !r.version) parsed.error = "no command given";
        return parsed;
    }
    r.command = words.front();
    r.args.assign(words.begin() + 1, words.end());
    const CommandSpec* spec = find_command(r.command);
    if (!spec) return {r, "no command \"" + r.command + "\""};
    // With --help neither the words nor the options are checked, so "port --help" works without
    // its two words.
    if (r.help) return parsed;
    if (r.args.size() < spec->min_args || r.args.size() > spec->max_args)
        return {r, "wrong number of words after " + r.command + "; see talvern-ctl " + r.command + " --help"};
    if (const std::string problem = check_args(r); !problem.empty()) return {r, problem};
    // r.args[1] exists here, since port passed its count of two words.
    const bool cycle = r.command == "port" && r.args[1] == "cycle";
    // Each option belongs to one command; --no-header also needs --csv, and --off only a port
    // cycle.
    if ((r.json && r.command != "status") || ((r.csv || r.interval_s > 0) && r.command != "watch") ||
        (r.force && r.command != "download") || (r.no_header && (r.command != "watch" || !r.csv)) ||
        (r.off_s && !cycle) || (!r.listen.empty() && r.command != "export") ||
        ((r.warn || r.crit) && r.command != "check"))
        return {r, "an option does not belong to " + r.command + "; see talvern-ctl " + r.command + " --help"};
    // Equal ratios are allowed; only a crit below warn is refused.
    if (r.warn && r.crit && *r.crit < *r.warn) return {r, "--crit wants a ratio no smaller than --warn"};
    if (!r.link.empty()) {
        // A COMn name gives com_port; any other link must be a dotted IPv4 address, which leaves
        // com_port empty, and that is what CtlSession::serial tests.
        r.com_port = com_port_from_name(r.link);
        if (!r.com_port && !is_dotted_ipv4(r.link))
            return {r, "--link wants a port from COM1 to COM16 or a dotted IPv4 address"};
    }
    if (spec->needs_link && r.link.empty()) return {r, r.command + " wants --link COMn or --link ADDRESS"};
    // The default address is filled in only after the option check, so that check still sees
    // whether --listen was given.
    if (r.command == "export" && r.listen.empty()) r.listen = defaultListen;
    // An IPv4 link passes every check above, so download refuses it here.
    if (r.command == "download" && !r.com_port) return {r, "download works on the serial link only (--link COMn)"};
    return parsed;
}

// Skips the value after each option that takes one, then the first word that is not an option (or
// "--") decides: check gives 3, UNKNOWN to a monitoring system, anything else 2. For "--link COM1
// check --warn x" the loop skips COM1 and returns 3 at check; for "--link check" the word check is
// skipped as the value and the result is 2.
int usage_exit_code(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--link" || word == "--ini" || word == "--interval" || word == "--off" || word == "--warn" ||
            word == "--crit" || word == "--listen")
            ++i;
        else if (word.empty() || word[0] != '-' || word == "--")
            return word == "check" || (word == "--" && i + 1 < arguments.size() && arguments[i + 1] == "check")
                       ? 3
                       : ctlUsage;
    }
    return ctlUsage;
}

std::string ctl_usage(const std::string& command) {
    // A known command gives its own usage only; an unknown or empty name gives the whole program's
    // help.
    if (const CommandSpec* spec = find_command(command)) return std::string("Usage: ") + spec->usage;
    std::string text =
        "Usage: talvern-ctl [--link COMn|ADDRESS] [--ini FILE] COMMAND [ARGUMENTS] [OPTIONS]\n"
        "The console for Krv824U Power-over-Ethernet hubs, on the command line.\n"
        "\n"
        "  --link COMn|ADDRESS  the hub: on a serial port (COM1 to COM16, mapped by [Serial]\n"
        "                       of the settings file), or by SNMP to a dotted IPv4 address\n"
        "  --ini FILE           the settings file (port mapping, SNMP port and communities,\n"
        "                       scan ranges) instead of IPset.INI in the program's folder\n"
        "                       or, when there is none, in $XDG_CONFIG_HOME/talvern\n"
        "                       (~/.config/talvern)\n"
        "  --version            the program's version\n"
        "  --help               this text; COMMAND --help tells about one command\n"
        "\n"
        "Commands:\n";
    for (const CommandSpec& spec : commands) {
        const std::string usage = spec.usage;
        // Only the first line of each usage, its synopsis, goes into the command list.
        text += "  " + usage.substr(0, usage.find('\n')) + "\n";
    }
    text +=
        "\n"
        "Exit codes: 0 done; 1 the hub refused, did not answer or did not show the change,\n"
        "or the console asked a question no option answers; 2 a bad command line or a\n"
        "file that does not read (check has its own: 0 to 3).\n"
        "Data goes to standard output, messages to standard error.\n";
    return text;
}

}  // namespace talvern

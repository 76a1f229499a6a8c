#include "core/ctl/ctl_request.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/link/hub_entries.h"

namespace talvern {

namespace {

// Descriptions and the system name hold at most this many characters.
constexpr std::size_t textMax = 10;

struct CommandSpec {
    const char* name;
    std::size_t min_args;
    std::size_t max_args;
    bool needs_link;
    const char* usage;
};

constexpr std::array<CommandSpec, 12> commands{{
    {"status", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS status [--json]\n"
     "  Prints the system values and the table of the 24 ports as the window shows\n"
     "  them after one read sweep. --json prints one JSON document instead: numbers\n"
     "  as numbers, units in the key names.\n"},
    {"port", 2, 2, true,
     "talvern-ctl --link COMn|ADDRESS port N|all on|off\n"
     "  Switches port N (1 to 24), or every port, with \"Send Port Control\", then reads\n"
     "  the hub's settings back and fails when the hub does not show the change.\n"},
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
    {"scan", 1, 1, false,
     "talvern-ctl [--ini FILE] scan serial|RANGE\n"
     "  The auto-scan: \"serial\" asks COM1 to COM16, a RANGE such as 10.0.0.1-254 asks\n"
     "  every address of it for the hub's part number. Prints one hub per line.\n"},
    {"watch", 0, 0, true,
     "talvern-ctl --link COMn|ADDRESS watch [--csv] [--interval S]\n"
     "  Prints a line per read sweep (a CSV row with --csv, after its header) until\n"
     "  interrupted; --interval S leaves at least S seconds between lines.\n"},
    {"help", 0, 1, false, "talvern-ctl help [COMMAND]\n  The help of the program or of one command.\n"},
}};

const CommandSpec* find_command(const std::string& name) {
    for (const CommandSpec& spec : commands)
        if (name == spec.name) return &spec;
    return nullptr;
}

std::optional<int> port_number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 24) return std::nullopt;
    return value;
}

std::optional<double> seconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
std::string check_args(const CtlRequest& r) {
    const auto& a = r.args;
    if (r.command == "port") {
        if (a[0] != "all" && !port_number(a[0])) return "port wants a port number from 1 to 24 or \"all\"";
        if (a[1] != "on" && a[1] != "off") return "port wants \"on\" or \"off\"";
    } else if (r.command == "describe") {
        if (!port_number(a[0])) return "describe wants a port number from 1 to 24";
        if (a[1].size() > textMax) return "the hub keeps at most 10 characters of a description";
    } else if (r.command == "name") {
        if (a[0].size() > textMax) return "the hub keeps at most 10 characters of its name";
    } else if (r.command == "scan") {
        if (a[0] != "serial" && !is_scan_range(a[0])) return "scan wants \"serial\" or a range such as 10.0.0.1-254";
    } else if (r.command == "help") {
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
            words.insert(words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        } else if (word.size() > 1 && word[0] == '-') {
            return {r, "unknown option " + word + " (a text that starts with \"-\" goes after \"--\")"};
        } else {
            words.push_back(word);
        }
    }
    if (words.empty()) {
        if (!r.help && !r.version) parsed.error = "no command given";
        return parsed;
    }
    r.command = words.front();
    r.args.assign(words.begin() + 1, words.end());
    const CommandSpec* spec = find_command(r.command);
    if (!spec) return {r, "no command \"" + r.command + "\""};
    if (r.help) return parsed;
    if (r.args.size() < spec->min_args || r.args.size() > spec->max_args)
        return {r, "wrong number of words after " + r.command + "; see talvern-ctl " + r.command + " --help"};
    if (const std::string problem = check_args(r); !problem.empty()) return {r, problem};
    if ((r.json && r.command != "status") || ((r.csv || r.interval_s > 0) && r.command != "watch") ||
        (r.force && r.command != "download"))
        return {r, "an option does not belong to " + r.command + "; see talvern-ctl " + r.command + " --help"};
    if (!r.link.empty()) {
        r.com_port = com_port_from_name(r.link);
        if (!r.com_port && !is_dotted_ipv4(r.link))
            return {r, "--link wants a port from COM1 to COM16 or a dotted IPv4 address"};
    }
    if (spec->needs_link && r.link.empty()) return {r, r.command + " wants --link COMn or --link ADDRESS"};
    if (r.command == "download" && !r.com_port) return {r, "download works on the serial link only (--link COMn)"};
    return parsed;
}

std::string ctl_usage(const std::string& command) {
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
        text += "  " + usage.substr(0, usage.find('\n')) + "\n";
    }
    text +=
        "\n"
        "Exit codes: 0 done; 1 the hub refused, did not answer or did not show the change,\n"
        "or the console asked a question no option answers; 2 a bad command line.\n"
        "Data goes to standard output, messages to standard error.\n";
    return text;
}

}  // namespace talvern

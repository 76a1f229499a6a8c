/*
 * Turns the simulator's command line into HubsimOptions. parse_hubsim_options walks the arguments,
 * taking a value from --name=value or from the next argument, and hands valueless flags to
 * Parser::flag and the rest to Parser::apply, stopping at the first refusal with its reason.
 * Parser holds --devices and --seed aside until finish, because the plant depends on the final
 * port count whatever order the options come in. --help and --version end the walk at once and
 * skip finish.
 */
#include "sim/program/hubsim_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "sim/program/plant.h"

namespace talvern::sim {

namespace {

// The whole text must be consumed: "12x" stops at x and is refused, as are a leading plus, blanks
// and values too large for long long.
std::optional<long long> whole_number(const std::string& text, int base = 10) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The text "inf" or "nan" parses but is refused by the finiteness check; "0.25" and "1e-3" are
// accepted.
std::optional<double> decimal(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

class Parser {
public:
    explicit Parser(HubsimOptions& options) : o_(options) {}

    // Applies one option with its value; returns the reason when it is refused.
    std::string apply(const std::string& name, const std::string& value) {
        if (name == "--serial") {
            if (value.empty()) return "--serial wants a path";
            // The path is stored as given; nothing here checks it.
            o_.serial_link = value;
        } else if (name == "--snmp") {
            return snmp(value);
        } else if (name == "--read-community") {
            o_.read_community = value;
        } else if (name == "--set-community") {
            o_.set_community = value;
        } else if (name == "--trace") {
            if (value.empty()) return "--trace wants a file name or -";
            o_.trace = value;
        } else if (name == "--ports") {
            const auto count = whole_number(value);
            // Only these three hub sizes are accepted.
            if (!count || (*count != 8 && *count != 16 && *count != 24)) return "--ports wants 8, 16 or 24";
            o_.identity.port_count = static_cast<int>(*count);
        } else if (name == "--devices") {
            devices_ = value;
        } else if (name == "--seed") {
            const auto seed = whole_number(value);
            // The range is that of a 32-bit unsigned value, so the cast below loses nothing.
            if (!seed || *seed < 0 || *seed > 0xFFFFFFFFLL) return "--seed wants a whole number from 0 to 4294967295";
            seed_ = static_cast<std::uint32_t>(*seed);
        } else if (name == "--identify-byte") {
            // Only the lowercase-x spellings are accepted: "0X11" is refused, while F1 may take
            // either case.
            if (value != "0x11" && value != "0xF1" && value != "0xf1") return "--identify-byte wants 0x11 or 0xF1";
            o_.responder.identify_byte = value == "0x11" ? 0x11 : 0xF1;
        } else if (name == "--part-number") {
            if (value.empty() || value.size() > 32) return "--part-number wants 1 to 32 characters";
            o_.identity.part_number = value;
        } else if (name == "--drop" || name == "--corrupt" || name == "--garbage" || name == "--split" ||
                   name == "--restart") {
            const auto p = decimal(value);
            // Both ends are included, so 0 turns a fault off and 1 applies it to every reply.
            if (!p || *p < 0 || *p > 1) return name + " wants a probability from 0 to 1";
            FaultOptions& f = o_.responder.faults;
            (name == "--drop"      ? f.drop
             : name == "--corrupt" ? f.corrupt
             : name == "--garbage" ? f.garbage
             : name == "--split"   ? f.split
                                   : f.restart) = *p;
        } else if (name == "--silent-after") {
            const auto count = whole_number(value);
            // Checked against 32 bits before the cast to unsigned.
            if (!count || *count < 0 || *count > 0xFFFFFFFFLL) return "--silent-after wants a number of replies";
            o_.responder.faults.silent_after = static_cast<unsigned>(*count);
        } else if (name == "--silent-for") {
            const auto micros = seconds(value);
            if (!micros) return "--silent-for wants a number of seconds";
            o_.responder.faults.silent_for = *micros;
        } else if (name == "--download-report") {
            if (value != "4" && value != "5") return "--download-report wants 4 or 5";
            // Five bytes means the report carries a status byte.
            o_.responder.download_report_with_status = value == "5";
        } else if (name == "--restart-time" || name == "--erase-time") {
            const auto micros = seconds(value);
            if (!micros) return name + " wants a number of seconds";
            (name == "--restart-time" ? o_.responder.restart_time : o_.responder.erase_time) = *micros;
        } else if (name == "--snmp-delay") {
            const auto ms = whole_number(value);
            // 600000 milliseconds is ten minutes.
            if (!ms || *ms < 0 || *ms > 600'000) return "--snmp-delay wants milliseconds from 0 to 600000";
            o_.snmp_delay_ms = static_cast<int>(*ms);
        } else {
            // A flag written with a value, such as "--no-pacing=1", also ends here, because flags
            // are only tried without one.
            return "unknown option " + name;
        }
        return {};
    }

    // Options that take no value; false when `name` is not one.
    bool flag(const std::string& name) {
        if (name == "--no-pacing") {
            o_.pacing = false;
        } else if (name == "--bootloader") {
            o_.responder.start_in_bootloader = true;
        } else if (name == "--needs-programming") {
            o_.responder.needs_programming = true;
        } else if (name == "--foreign-device") {
            o_.responder.answer_pre_probe = true;
        } else if (name == "--snmp-mute") {
            o_.snmp_mute = true;
        } else {
            return false;
        }
        return true;
    }

    // Work that needs every option: the plant depends on the port count.
    std::string finish() {
        // At least one link is required, otherwise the simulator would have nothing to answer on.
        if (o_.serial_link.empty() && !o_.snmp_address) return "give --serial LINK, --snmp ADDRESS or both";
        // Without --seed the fault options keep their own seed.
        if (seed_) o_.responder.faults.seed = *seed_;
        // --devices wins over --seed, which wins over the default plant; a seed given with
        // --devices still seeds the faults.
        if (devices_) {
            const auto plant = parse_plant(*devices_, o_.identity.port_count);
            if (!plant)
                return "--devices wants PORT:CLASS[:MILLIWATTS],... with ports 1 to " +
                       std::to_string(o_.identity.port_count) + ", classes 0 to 4 and each port once, or none";
            o_.plant = *plant;
        } else if (seed_) {
            o_.plant = random_plant(*seed_, o_.identity.port_count);
        } else {
            o_.plant = default_plant(o_.identity.port_count);
        }
        return {};
    }

private:
    std::string snmp(const std::string& value) {
        std::string address = value;
        const auto colon = value.rfind(':');
        if (colon != std::string::npos) {
            address = value.substr(0, colon);
            const auto port = whole_number(value.substr(colon + 1));
            if (!port || *port < 1 || *port > 65535) return "--snmp wants ADDRESS[:PORT] with a port from 1 to 65535";
            o_.snmp_port = static_cast<int>(*port);
        }
        in_addr parsed{};
        // inet_pton returns 1 only for a dotted IPv4 address.
        if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
            return "--snmp wants ADDRESS[:PORT] with a dotted IPv4 address such as 127.0.0.5";
        o_.snmp_address = address;
        return {};
    }

    static std::optional<HubIo::Micros> seconds(const std::string& text) {
        const auto value = decimal(text);
        // At most one day; "1.5" becomes 1,500,000 microseconds, rounded to the nearest.
        if (!value || *value < 0 || *value > 86'400) return std::nullopt;
        return static_cast<HubIo::Micros>(std::llround(*value * 1e6));
    }

    HubsimOptions& o_;
    // Held until finish, whatever order the options came in.
    std::optional<std::string> devices_;
    std::optional<std::uint32_t> seed_;
};

}  // namespace

ParsedOptions parse_hubsim_options(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Parser parser(parsed.options);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Checked in order, so an earlier bad argument such as "--ports 7" is reported instead of
        // the help.
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (argument == "--version") {
            parsed.version = true;
            return parsed;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Only arguments starting with "--" are split, at the first '='; "--trace=" gives an empty
        // value, which apply then judges.
        if (const auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (!value && parser.flag(name)) continue;
        if (!value) {
            // Bare words and single-dash arguments other than -h are refused.
            if (argument.rfind("--", 0) != 0) {
                parsed.error = "unexpected argument " + argument;
                return parsed;
            }
            if (i + 1 >= arguments.size()) {
                parsed.error = name + " wants a value";
                return parsed;
            }
            // The next argument is taken as it stands, even "--ports", which would then become a
            // community string.
            value = arguments[++i];
        }
        // An empty reason means the option was accepted.
        parsed.error = parser.apply(name, *value);
        if (!parsed.error.empty()) return parsed;
    }
    // Runs only after every argument has been applied.
    parsed.error = parser.finish();
    return parsed;
}

std::string hubsim_usage() {
    return R"(Usage: krv-hubsim [OPTION]...
A simulated Krv824U hub: the serial frame protocol on a pseudo-terminal, the
bootloader dialogue, and an SNMP agent for the hub's private MIB.

Links (at least one):
  --serial LINK           make a pseudo-terminal and publish it as the symbolic
                          link LINK (removed at exit)
  --snmp ADDRESS[:PORT]   answer SNMP on this IPv4 address, UDP port 161 unless given
  --read-community TEXT   community for gets (default public)
  --set-community TEXT    community for sets (default private)

The hub:
  --ports N               8, 16 or 24 ports (default 24)
  --devices LIST          powered devices, PORT:CLASS[:MILLIWATTS] separated by
                          commas (ports from 1, classes 0 to 4), or none;
                          default 1:3,2:2,3:1,5:0,8:3:9800
  --seed N                a random plant from seed N (when --devices is not
                          given); also seeds the fault injection
  --bootloader            start in the bootloader
  --needs-programming     the firmware is marked invalid: after a reset the hub
                          stays in the bootloader and its telemetry says so
  --identify-byte B       byte 3 of the Identify answer: 0x11 (default) or 0xF1
  --part-number TEXT      the part number the SNMP agent reports (default
                          KRV824U-24)
  --foreign-device        answer the pre-probe that hubs leave unanswered, as
                          another kind of device on a serial port does
  --download-report N     answer the SW Download request with a report of N
                          bytes: 4 (code, 0, checksum; default) or 5 (code, 0,
                          status, checksum)
  --restart-time S        seconds of silence after a reset (default 3)
  --erase-time S          seconds the bootloader takes to erase (default 1)

Serial line:
  --no-pacing             write replies at full speed instead of 19200 baud
  --trace FILE            one time-stamped line per request and reply, bytes in
                          hex; - for standard output

Faults on serial replies (P is a probability from 0 to 1):
  --drop P                leave a reply out
  --corrupt P             change one byte of a reply
  --garbage P             send 1 to 4 random bytes before a reply
  --split P               send a reply in two parts 20 ms apart
  --restart P             restart part-way through a reply (the telemetry
                          follows after the restart time)
  --silent-after N        fall silent after N replies ...
  --silent-for S          ... for S seconds (without it: for good)

Faults on SNMP:
  --snmp-delay MS         answer every SNMP request MS milliseconds late
  --snmp-mute             take SNMP requests and never answer

  --help                  show this text
  --version               show the program's version
SIGINT, SIGTERM or SIGHUP ends the program and removes the link.
)";
}

}  // namespace talvern::sim

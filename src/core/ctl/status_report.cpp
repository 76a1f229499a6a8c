/*
 * Builds the status report that the window shows, as an aligned text table or as one JSON
 * document, and builds the one-line summary of a watch sweep. Values come from the main form's
 * controls and the latest reading in the console's history. Texts typed into the hub are trimmed
 * of their padding and passed through the caller's OutputText before output. Captions are used as
 * they stand.
 */
#include "core/ctl/status_report.h"

#include <cstdio>

#include "core/console/console.h"
#include "core/recording/readings_csv.h"
#include "core/telemetry/decoders.h"

namespace talvern {

namespace {

// 123 tenths as "12.3".
std::string tenths(int value) {
    // The sign is kept apart so the digits come from the magnitude: -5 gives "-0.5" rather than
    // "0.-5", and 123 gives "12.3".
    const char* sign = value < 0 ? "-" : "";
    const int magnitude = value < 0 ? -value : value;
    return sign + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A caption that holds a whole number, as a JSON number; any other as a string.
std::string json_number_or_string(const std::string& caption) {
    // At most nine digits, so std::stol cannot overflow even a 32-bit long. "007" gives 7, and ""
    // gives the empty string.
    if (caption.empty() || caption.size() > 9) return json_string(caption);
    for (const char c : caption)
        if (c < '0' || c > '9') return json_string(caption);
    return std::to_string(std::stol(caption));
}

// The class caption; null where the link does not carry the class.
std::string class_json(const std::string& caption) {
    // The link sends classUnknownCaption when it carries no class, and that is written as JSON
    // null.
    return caption == classUnknownCaption ? "null" : json_string(caption);
}

std::string padded(std::string text, std::size_t width) {
    // Only pads. A longer text is not cut, so a long description pushes the later columns of its
    // row to the right.
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

}  // namespace

// The two-character string is built with its length because a " \0" literal would end at the NUL.
// Leading blanks stay, and a field of padding alone gives "".
std::string trimmed_hub_text(const std::string& text) {
    const std::size_t end = text.find_last_not_of(std::string(" \0", 2));
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string status_text(Console& console, const OutputText& convert) {
    MainForm& form = console.main;
    const PowerReading& reading = console.history.current();
    std::string out;
    // Only the name and the descriptions are hub texts that go through convert; the captions are
    // written as they are.
    out += "System name        " + convert(trimmed_hub_text(form.System_Name.text())) + "\n";
    out += "Firmware revision  " + form.SOFTWARE_VERSION.caption() + "\n";
    out += "PoE ID revision    " + form.HARDWARE_VERSION.caption() + "\n";
    out += "System status      " + form.SYSTEM_STATUS.caption() + "\n";
    out += "Total power        " + tenths(reading.total_dw) + " W\n";
    out += "Power limit        " + std::to_string(reading.limit_w) + " W\n";
    out += "Ports in system    " + std::to_string(console.state.system_port_count) + "\n";
    out += "\nPort  Enabled  Legacy  Description  Status     Power (mW)  Voltage (V)  Current (mA)  Class\n";
    // One row for each port from 1 to portCount, numbered right-aligned in four columns.
    for (std::size_t p = 0; p < portCount; ++p) {
        const PortReading& port = reading.ports[p];
        char number[8];
        std::snprintf(number, sizeof number, "%4zu", p + 1);
        std::string line = std::string(number) + "  ";
        line += padded(form.PORT_SYS_MGMNT_2[p].checked() ? "yes" : "no", 9);
        line += padded(form.DETECT_LEGACY_1[p].checked() ? "yes" : "no", 8);
        line += padded(convert(trimmed_hub_text(form.Port_Description[p].text())), 13);
        line += padded(form.PORT_STATUS[p].caption(), 11);
        line += padded(std::to_string(port.power_mw), 12);
        line += padded(tenths(port.voltage_dv), 13);
        line += padded(std::to_string(port.current_ma), 14);
        line += form.PORT_CLASS_2[p].caption();
        out += line + "\n";
    }
    return out;
}

// `link` is written at the top, escaped like every other string value.
std::string status_json(Console& console, const std::string& link, const OutputText& convert) {
    MainForm& form = console.main;
    const PowerReading& reading = console.history.current();
    std::string out = "{\n  \"link\": " + json_string(link) + ",\n  \"system\": {\n";
    out += "    \"name\": " + json_string(convert(trimmed_hub_text(form.System_Name.text()))) + ",\n";
    out += "    \"firmware_revision\": " + json_string(form.SOFTWARE_VERSION.caption()) + ",\n";
    out += "    \"poe_id_revision\": " + json_string(form.HARDWARE_VERSION.caption()) + ",\n";
    // A status caption of digits only becomes a number; any other caption stays a string.
    out += "    \"status\": " + json_number_or_string(form.SYSTEM_STATUS.caption()) + ",\n";
    // tenths gives a valid JSON number such as "12.3" or "-0.5".
    out += "    \"total_power_w\": " + tenths(reading.total_dw) + ",\n";
    out += "    \"power_limit_w\": " + std::to_string(reading.limit_w) + ",\n";
    out += "    \"ports_in_system\": " + std::to_string(console.state.system_port_count) + "\n  },\n";
    out += "  \"ports\": [\n";
    for (std::size_t p = 0; p < portCount; ++p) {
        const PortReading& port = reading.ports[p];
        out += "    {\"port\": " + std::to_string(p + 1);
        out += ", \"enabled\": " + std::string(form.PORT_SYS_MGMNT_2[p].checked() ? "true" : "false");
        out += ", \"legacy_detect\": " + std::string(form.DETECT_LEGACY_1[p].checked() ? "true" : "false");
        out += ", \"description\": " + json_string(convert(trimmed_hub_text(form.Port_Description[p].text())));
        out += ", \"status\": " + json_string(form.PORT_STATUS[p].caption());
        out += ", \"power_mw\": " + std::to_string(port.power_mw);
        out += ", \"voltage_v\": " + tenths(port.voltage_dv);
        out += ", \"current_ma\": " + std::to_string(port.current_ma);
        out += ", \"class\": " + class_json(form.PORT_CLASS_2[p].caption()) + "}";
        // A comma follows every port object except the last, as JSON requires.
        out += p + 1 < portCount ? ",\n" : "\n";
    }
    return out + "  ]\n}\n";
}

std::string watch_line(const PowerSample& sample) {
    // Every port's state is counted into five slots indexed by PortState, but the line prints only
    // the connected, detecting, disabled and error counts.
    int counts[5] = {};
    for (const PortReading& port : sample.reading.ports) ++counts[static_cast<int>(port_state(port.mode))];
    return iso8601_local(sample.time) + " total " + tenths(sample.reading.total_dw) + " W, connected " +
           std::to_string(counts[static_cast<int>(PortState::connected)]) + ", detecting " +
           std::to_string(counts[static_cast<int>(PortState::detecting)]) + ", disabled " +
           std::to_string(counts[static_cast<int>(PortState::disabled)]) + ", error " +
           std::to_string(counts[static_cast<int>(PortState::error)]) + "\n";
}

}  // namespace talvern

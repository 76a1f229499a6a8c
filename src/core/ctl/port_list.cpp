/*
 * Reads the command line's port lists, such as "1-4,9", into sorted port numbers with no repeats,
 * and writes a list back as comma text. parse_port_list splits the text at commas, trims each
 * part, reads it as one port or a range through port_of, and stops at the first bad part with a
 * reason. protected_ports reads a "[Protect] Ports=" value one comma part at a time through
 * parse_port_list, so a bad part adds no ports.
 */
#include "core/ctl/port_list.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/state/link_state.h"

namespace talvern {

namespace {

// A port only when the whole text is decimal digits with a value from 1 to portCount; "", "3x",
// "-2", "+3" and "25" give nothing.
std::optional<int> port_of(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1 || value > portCount)
        return std::nullopt;
    return value;
}

// Trims spaces only, not tabs; a part of blanks alone becomes "".
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

PortList parse_port_list(const std::string& text) {
    PortList list;
    std::size_t start = 0;
    // `<=` lets an empty last part be read, so "3," and "" are refused rather than taken as no
    // ports.
    while (start <= text.size()) {
        // A missing comma counts as the text's end, so the last part runs to the end and start
        // goes past size, ending the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = trimmed(text.substr(start, comma - start));
        start = comma + 1;
        const std::size_t dash = part.find('-');
        // Without a dash the whole part is one port. "1-" and "-3" fail on the empty side, and
        // "1-2-3" fails because "2-3" is not all digits.
        const auto first = port_of(part.substr(0, dash));
        const auto last = dash == std::string::npos ? first : port_of(part.substr(dash + 1));
        if (!first || !last) return {{}, "\"" + part + "\" is not a port from 1 to 24 or a range such as 1-4"};
        if (*last < *first) return {{}, "the range \"" + part + "\" runs backwards"};
        for (int p = *first; p <= *last; ++p) list.ports.push_back(p);
    }
    // Overlapping parts collapse: "3,1-4" gives 3,1,2,3,4, then 1,2,3,4.
    std::sort(list.ports.begin(), list.ports.end());
    list.ports.erase(std::unique(list.ports.begin(), list.ports.end()), list.ports.end());
    return list;
}

// The result keeps the order of `list`. An empty `text` guards nothing, and a part that
// parse_port_list refuses has no ports, so it is skipped without a message.
std::vector<int> protected_ports(const std::vector<int>& list, const std::string& text) {
    std::vector<int> guarded;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const PortList part = parse_port_list(text.substr(start, comma - start));
        guarded.insert(guarded.end(), part.ports.begin(), part.ports.end());
        start = comma + 1;
    }
    std::vector<int> both;
    for (const int port : list)
        if (std::find(guarded.begin(), guarded.end(), port) != guarded.end()) both.push_back(port);
    return both;
}

std::string port_list_text(const std::vector<int>& ports) {
    std::string text;
    // The comma goes in only once text is not empty; no ports give "".
    for (const int port : ports) text += (text.empty() ? "" : ",") + std::to_string(port);
    return text;
}

}  // namespace talvern

/*
 * Builds the texts of the hub list entries and reads a COM port or agent address back out of them;
 * also checks typed COM names and dotted IPv4 addresses. The readers rely on the entry layout:
 * port digits start at index 3, right after "COM", and an agent address ends at the first blank.
 */
#include "core/link/hub_entries.h"

#include <cctype>

namespace talvern {

namespace {

// The decimal number at the start of `text`, up to its first non-digit.
std::optional<int> leading_number(const std::string& text) {
    int value = 0;
    std::size_t digits = 0;
    // At most four digits are taken, so the value cannot overflow an int; "12x" gives 12, "x"
    // gives nothing.
    while (digits < text.size() && digits < 4 && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        value = value * 10 + (text[digits] - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

}  // namespace

std::string serial_link_entry(int port) { return "COM" + std::to_string(port) + " .....TALVERN Krv824U Device. "; }

std::string serial_switch_entry(int port) { return "COM" + std::to_string(port) + " .....Krv824U Device. "; }

std::string scanned_serial_switch_entry(int port) { return "COM" + std::to_string(port) + " Krv824U Device. "; }

std::string agent_link_entry(const std::string& address) { return address + " :TALVERN Krv824U Device."; }

std::string agent_switch_entry(const std::string& address) { return address + " :Krv824U Device."; }

std::optional<int> entry_com_port(const std::string& entry) {
    if (entry.size() < 4) return std::nullopt;
    // Only the two characters after "COM" are read: "COM7 ..." reads "7 " and gives 7, "COM12 ..."
    // gives 12.
    return leading_number(entry.substr(3, 2));
}

std::optional<std::string> entry_agent_address(const std::string& entry) {
    const std::size_t blank = entry.substr(0, 18).find(' ');
    if (blank == std::string::npos) return std::nullopt;
    return entry.substr(0, blank);
}

std::optional<int> com_port_from_name(const std::string& name) {
    if (name.size() < 4 || name.size() > 5) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    const std::string digits = name.substr(3);
    const auto number = leading_number(digits);
    // Comparing the number back with its digits rejects leading zeros and trailing characters:
    // "COM07" and "COM1x" give nothing, "com9" gives 9.
    if (!number || std::to_string(*number) != digits || *number < 1 || *number > 16) return std::nullopt;
    return number;
}

bool is_dotted_ipv4(const std::string& text) {
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        std::size_t digits = 0;
        int value = 0;
        // A part takes at most three digits, so "1234.0.0.0" fails at the dot check; "10.0.0.1."
        // fails the final length check.
        while (at + digits < text.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(text[at + digits]))) {
            value = value * 10 + (text[at + digits] - '0');
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        at += digits;
        ++parts;
        if (parts == 4) break;
        if (at >= text.size() || text[at] != '.') return false;
        ++at;
    }
    return at == text.size();
}

}  // namespace talvern

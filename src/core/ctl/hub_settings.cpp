/*
 * Moves the hub's settings between the window's controls, a JSON backup file and a comparison.
 * settings_in_window reads the controls into HubSettings and settings_json writes them as a
 * backup. read_settings_json parses and checks a backup, put_settings_in_window copies it into the
 * controls, and settings_difference compares it with what the window then shows. Values a link
 * does not read stay empty optionals: they are left out of the JSON, not set in the window and not
 * compared.
 */
#include "core/ctl/hub_settings.h"

#include <nlohmann/json.hpp>

#include "core/console/console.h"
#include "core/ctl/hub_text.h"
#include "core/ctl/status_report.h"

namespace talvern {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* formatName = "talvern-hub-settings";
constexpr int formatVersion = 1;
// The index in this array is the stored priority: read_port turns a name into its index, and
// settings_json turns the index back into the name.
constexpr std::array<const char*, 3> priorities{"critical", "high", "low"};
// The limit is in hub bytes and is checked after conversion, so each character counts as one.
constexpr std::size_t textMax = 10;

int box(bool checked) { return checked ? vbChecked : vbUnchecked; }

template <typename T>
void put_if(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// Reads `key` of `object` into `value` when it is there; throws with the reason when it is of another type.
template <typename T>
void take_if(const Json& object, const char* key, std::optional<T>& value) {
    if (object.contains(key)) value = object.at(key).get<T>();
}

// Reads `key` as UTF-8 and converts it to hub bytes; `where` prefixes the error, for example "port
// 3: description is longer than 10 characters".
std::string hub_text(const Json& object, const char* key, const std::string& where) {
    const auto text = utf8_to_hub_text(object.at(key).get<std::string>());
    if (!text) throw std::invalid_argument(where + key + " holds a character the hub cannot keep");
    if (text->size() > textMax) throw std::invalid_argument(where + key + " is longer than 10 characters");
    return *text;
}

PortSettings read_port(const Json& object, const std::string& where) {
    PortSettings port;
    port.enabled = object.at("enabled").get<bool>();
    port.description = hub_text(object, "description", where);
    if (object.contains("priority")) {
        const std::string name = object.at("priority").get<std::string>();
        // Each name is compared with all three; "high" leaves priority 1.
        for (std::size_t i = 0; i < priorities.size(); ++i)
            if (name == priorities[i]) port.priority = static_cast<int>(i);
        // A name that matches none leaves priority empty, which refuses the port.
        if (!port.priority) throw std::invalid_argument(where + "priority is not critical, high or low");
    }
    take_if(object, "limit_mw", port.limit_mw);
    if (port.limit_mw && (*port.limit_mw < 0 || *port.limit_mw > 65535))
        throw std::invalid_argument(where + "limit_mw is not from 0 to 65535");
    take_if(object, "legacy_detect", port.legacy_detect);
    take_if(object, "bypass_detection", port.bypass_detection);
    take_if(object, "bypass_classification", port.bypass_classification);
    take_if(object, "bypass_powerup", port.bypass_powerup);
    return port;
}

std::string on_off(bool on) { return on ? "on" : "off"; }

}  // namespace

HubSettings settings_in_window(const Console& console, bool serial) {
    const MainForm& form = console.main;
    HubSettings settings;
    settings.name = trimmed_hub_text(form.System_Name.text());
    settings.port_count = console.state.system_port_count;
    for (std::size_t p = 0; p < portCount; ++p) {
        PortSettings& port = settings.ports[p];
        port.enabled = form.PORT_SYS_MGMNT_2[p].checked();
        port.description = trimmed_hub_text(form.Port_Description[p].text());
        // Over SNMP the remaining settings are not read, so they stay empty optionals and are
        // neither written to a backup nor compared.
        if (!serial) continue;
        port.priority = form.PORT_SYS_MGMNT_3[p].list_index();
        // The leading "0" makes an empty box parse as 0; "15400" becomes "015400" and reads as
        // 15400.
        port.limit_mw = std::stoi("0" + form.PORT_PWR_LMT[p].text());
        port.legacy_detect = form.DETECT_LEGACY_1[p].checked();
        port.bypass_detection = form.BYPASS_DETECTION[p].checked();
        port.bypass_classification = form.BYPASS_CLASSIFICATION[p].checked();
        port.bypass_powerup = form.BYPASS_POWERUP[p].checked();
    }
    return settings;
}

void put_settings_in_window(Console& console, const HubSettings& settings) {
    MainForm& form = console.main;
    form.System_Name.set_text(settings.name);
    for (std::size_t p = 0; p < portCount; ++p) {
        const PortSettings& port = settings.ports[p];
        form.PORT_SYS_MGMNT_2[p].set_value(box(port.enabled));
        form.Port_Description[p].set_text(port.description);
        // A missing value leaves the control as it was, so a backup taken over SNMP changes only
        // the name, the enables and the descriptions.
        if (port.priority) form.PORT_SYS_MGMNT_3[p].set_list_index(*port.priority);
        if (port.limit_mw) form.PORT_PWR_LMT[p].set_text(std::to_string(*port.limit_mw));
        if (port.legacy_detect) form.DETECT_LEGACY_1[p].set_value(box(*port.legacy_detect));
        if (port.bypass_detection) form.BYPASS_DETECTION[p].set_value(box(*port.bypass_detection));
        if (port.bypass_classification) form.BYPASS_CLASSIFICATION[p].set_value(box(*port.bypass_classification));
        if (port.bypass_powerup) form.BYPASS_POWERUP[p].set_value(box(*port.bypass_powerup));
    }
}

std::string settings_json(const HubSettings& settings) {
    // The format name and version head the file so that read_settings_json can refuse other files
    // and other versions before it reads any port.
    Json document{{"format", formatName},
                  {"version", formatVersion},
                  {"name", hub_text_to_utf8(settings.name)},
                  {"port_count", settings.port_count},
                  {"ports", Json::array()}};
    for (std::size_t p = 0; p < portCount; ++p) {
        const PortSettings& port = settings.ports[p];
        // Ports are numbered from 1 in the file; read_settings_json checks these numbers against
        // their order.
        Json entry{{"port", p + 1}, {"enabled", port.enabled}, {"description", hub_text_to_utf8(port.description)}};
        if (port.priority) entry["priority"] = priorities[static_cast<std::size_t>(*port.priority) % priorities.size()];
        put_if(entry, "limit_mw", port.limit_mw);
        put_if(entry, "legacy_detect", port.legacy_detect);
        put_if(entry, "bypass_detection", port.bypass_detection);
        put_if(entry, "bypass_classification", port.bypass_classification);
        put_if(entry, "bypass_powerup", port.bypass_powerup);
        document["ports"].push_back(entry);
    }
    return document.dump(2) + "\n";
}

ReadSettings read_settings_json(const std::string& text) {
    ReadSettings read;
    try {
        const Json document = Json::parse(text);
        // A missing format key gives the default and refuses the file as not a backup.
        if (!document.is_object() || document.value("format", "") != formatName)
            return {{}, "the file is not a talvern-ctl backup"};
        // The version is checked before any other field, so a backup of another version is refused
        // with both numbers instead of a field error.
        const int version = document.at("version").get<int>();
        if (version != formatVersion)
            return {{},
                    "the backup is of format version " + std::to_string(version) + "; this talvern-ctl reads " +
                        std::to_string(formatVersion)};
        read.settings.name = hub_text(document, "name", "");
        read.settings.port_count = document.at("port_count").get<int>();
        const Json& ports = document.at("ports");
        // Exactly portCount entries are needed; every early return gives default settings with the
        // reason.
        if (!ports.is_array() || ports.size() != portCount)
            return {{}, "the backup holds " + std::to_string(ports.size()) + " ports, not 24"};
        for (std::size_t p = 0; p < portCount; ++p) {
            const std::string where = "port " + std::to_string(p + 1) + ": ";
            // The third entry must say port 3; a reordered or renumbered list is refused whole.
            if (ports[p].at("port").get<std::size_t>() != p + 1)
                return {{}, "the ports of the backup are not in order 1 to 24"};
            try {
                read.settings.ports[p] = read_port(ports[p], where);
            } catch (const nlohmann::json::exception& error) {
                return {{}, "the backup does not read: " + where + error.what()};
            }
        }
    } catch (const std::exception& error) {
        // Catches parse errors, missing or mistyped top-level keys and the port checks'
        // invalid_argument.
        return {{}, std::string("the backup does not read: ") + error.what()};
    }
    return read;
}

std::string settings_difference(const HubSettings& wanted, const HubSettings& shown) {
    // Checking stops at the first difference: the name, then each port in order, with its enable,
    // then its description, then its optional power settings.
    if (wanted.name != shown.name) return "the hub shows its name as \"" + hub_text_to_utf8(shown.name) + "\"";
    for (std::size_t p = 0; p < portCount; ++p) {
        const PortSettings& w = wanted.ports[p];
        const PortSettings& s = shown.ports[p];
        const std::string port = "port " + std::to_string(p + 1);
        if (w.enabled != s.enabled) return "the hub shows " + port + " " + on_off(s.enabled);
        if (w.description != s.description)
            return "the hub shows the description of " + port + " as \"" + hub_text_to_utf8(s.description) + "\"";
        // An empty optional on either side counts as agreeing; for example, a wanted limit of
        // 15400 mW passes against an SNMP window that read none.
        const auto differs = [](const auto& a, const auto& b) { return a && b && *a != *b; };
        if (differs(w.priority, s.priority) || differs(w.limit_mw, s.limit_mw) ||
            differs(w.legacy_detect, s.legacy_detect) || differs(w.bypass_detection, s.bypass_detection) ||
            differs(w.bypass_classification, s.bypass_classification) || differs(w.bypass_powerup, s.bypass_powerup))
            return "the hub shows other power settings on " + port + " than the backup holds";
    }
    return "";
}

}  // namespace talvern

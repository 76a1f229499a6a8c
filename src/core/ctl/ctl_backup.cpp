/*
 * Saves the hub's settings to a JSON file, restores them, and checks a named file before any link
 * is made. A backup takes the settings from the window and writes them whole. A restore parses the
 * file, checks its port count, pushes the values through the window's own commands, reloads from
 * the hub and compares. The serial link carries every setting, while SNMP writes only the name,
 * the descriptions and the enables.
 */
#include "core/ctl/ctl_backup.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/console/console.h"
#include "core/ctl/ctl_commands.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/hub_settings.h"

namespace talvern {

namespace {

// Reads in binary so the text reaches the parser byte for byte.
bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

// Writes `text` to a file beside `path`, then puts it in place in one rename.
bool write_whole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The stream closes at the end of this block, before the rename.
        if (!(out << text) || !out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    // When the rename fails, the temporary file is removed and false returned.
    std::filesystem::remove(temporary, error);
    return false;
}

bool has_power_settings(const HubSettings& settings) {
    // Any port with a nonzero priority or limit, or any legacy or bypass flag set, counts; this
    // only decides whether the SNMP warning is printed.
    for (const PortSettings& port : settings.ports)
        if (port.priority || port.limit_mw || port.legacy_detect || port.bypass_detection ||
            port.bypass_classification || port.bypass_powerup)
            return true;
    return false;
}

// The SNMP link writes the name, the descriptions and the enables, one
// operation each, as the window does.
bool write_over_snmp(CtlSession& session, const HubSettings& wanted) {
    Console& c = session.console;
    // The window's current values decide what differs, so an unchanged name or description is not
    // sent again.
    const HubSettings shown = settings_in_window(c, false);
    if (wanted.name != shown.name && !change_sent(session, await_system_name(session, wanted.name))) return false;
    for (std::size_t p = 0; p < portCount; ++p) {
        if (wanted.ports[p].description == shown.ports[p].description) continue;
        if (!change_sent(session, await_port_description(session, static_cast<int>(p), wanted.ports[p].description)))
            return false;
    }
    // The enables are not compared: all are set in the window and then go out in one port-control
    // operation.
    for (std::size_t p = 0; p < portCount; ++p)
        c.main.PORT_SYS_MGMNT_2[p].set_value(wanted.ports[p].enabled ? vbChecked : vbUnchecked);
    return change_sent(session, await_port_control(session));
}

}  // namespace

std::string file_problem(const CtlRequest& r) {
    // Other commands name no file, so they pass.
    if (r.command != "backup" && r.command != "restore" && r.command != "download") return "";
    const std::string& path = r.args[0];
    std::string text;
    if (r.command == "backup") {
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        std::error_code error;
        // With an error_code, is_directory reports false instead of throwing when the path does
        // not exist.
        if (std::filesystem::is_directory(path, error)) return path + " is a folder, not a file";
        if (!parent.empty() && !std::filesystem::is_directory(parent, error))
            return "there is no folder " + parent.string() + " for the backup";
        return "";
    }
    // Restore and download both need a readable file; only restore also parses it here.
    if (!read_file(path, text)) return "cannot read " + path;
    if (r.command == "restore") {
        const std::string error = read_settings_json(text).error;
        if (!error.empty()) return path + ": " + error;
    }
    return "";
}

bool ctl_backup(CtlSession& session) {
    const HubSettings settings = settings_in_window(session.console, session.serial());
    if (!session.serial())
        session.io().err << "talvern-ctl: over SNMP the backup keeps the name, the enables and the descriptions; "
                            "the serial link reads the power settings too"
                         << std::endl;
    if (write_whole(session.request.args[0], settings_json(settings))) return true;
    session.fail("cannot write " + session.request.args[0]);
    return false;
}

bool ctl_restore(CtlSession& session) {
    Console& c = session.console;
    std::string text;
    const ReadSettings read =
        read_file(session.request.args[0], text) ? read_settings_json(text) : ReadSettings{{}, "cannot read the file"};
    if (!read.error.empty()) {
        session.fail(session.request.args[0] + ": " + read.error);
        return false;
    }
    const HubSettings& wanted = read.settings;
    // A mismatch stops the restore before anything is sent.
    if (wanted.port_count != c.state.system_port_count) {
        session.fail("the backup is of a hub with " + std::to_string(wanted.port_count) + " ports; this hub has " +
                     std::to_string(c.state.system_port_count) + "; nothing was sent");
        return false;
    }
    if (session.serial()) {
        put_settings_in_window(c, wanted);
        // On serial every value sits in the window, and one port-control operation sends them all.
        if (!change_sent(session, await_port_control(session))) return false;
    } else {
        if (has_power_settings(wanted))
            session.io().err << "talvern-ctl: over SNMP the priorities, limits, legacy detection and bypass flags "
                                "are not written; the serial link writes them"
                             << std::endl;
        if (!write_over_snmp(session, wanted)) return false;
    }
    // The result is checked against what the hub reports after a fresh read, not against what was
    // sent.
    if (!session.reload_settings()) return false;
    const std::string difference = settings_difference(wanted, settings_in_window(c, session.serial()));
    if (difference.empty()) return true;
    session.fail(difference + " after the restore");
    return false;
}

}  // namespace talvern

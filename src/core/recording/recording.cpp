/*
 * Records each power sample to a CSV file the operator chooses. The recording path in
 * console.state acts as the switch. start_recording checks the file and sets the path. write_row,
 * which wire_recording subscribes to every history sample, appends a row while the path is set.
 * stop_recording clears the path. The two menu entries are toggled so that only one of them is
 * enabled at a time.
 */
#include "core/recording/recording.h"

#include <memory>

#include "core/console/console.h"
#include "core/platform/event_loop.h"
#include "core/platform/operator_host.h"
#include "core/platform/record_file.h"
#include "core/recording/readings_csv.h"

namespace talvern {

namespace {

void show_recording(Console& console, bool on) {
    console.main.RecordReadings.set_enabled(!on);
    console.main.StopRecording.set_enabled(on);
}

// The link a row was read on: the COM port or the agent's address.
std::string link_name(const LinkState& state) {
    if (state.link_mode == LinkType::snmp) return state.agent_address;
    return "COM" + std::to_string(state.com_port);
}

// Shows the message once the current handler is over, so a reply being
// dispatched is not held up while the operator reads it.
void tell_later(Console& console, const std::string& text) {
    // The timer id is shared with the callback so the callback can stop its own zero-delay timer,
    // which makes the message appear once.
    auto timer = std::make_shared<EventLoop::TimerId>();
    *timer = console.loop.start_timer(0, [&console, timer, text] {
        console.loop.stop_timer(*timer);
        console.message(text);
    });
}

void write_row(Console& console, const PowerSample& sample) {
    const std::string path = console.state.recording_path;
    if (path.empty()) return;
    // An empty path means recording is off. A failed append stops the recording at once, so later
    // samples do not try the file again, and the operator is told after the current handler
    // returns.
    const std::string error = append_record(path, readings_csv_row(sample, link_name(console.state)) + "\n", false);
    if (error.empty()) return;
    stop_recording(console);
    tell_later(console, "Recording to " + path + " stopped: " + error);
}

}  // namespace

void wire_recording(Console& console) {
    Console* c = &console;
    console.main.RecordReadings.on_click = [c] { record_readings(*c); };
    console.main.StopRecording.on_click = [c] { stop_recording(*c); };
    show_recording(console, false);
    console.history.subscribe([c](const PowerSample& sample) { write_row(*c, sample); });
}

std::string start_recording(Console& console, const std::string& path) {
    const RecordFileStart start = inspect_record_file(path);
    if (!start.error.empty()) return path + " cannot be read: " + start.error;
    const std::string header = readings_csv_header();
    std::string text;
    // Only three cases write anything here: a header for an empty file, a single newline for a
    // cut-off last row, or nothing when the file already starts with our header and ends cleanly.
    if (start.empty) {
        text = header + "\n";
    } else if (start.first_line != header) {
        return path + " holds other columns than the readings recorded here; nothing was added to it.";
    } else if (!start.ends_in_newline) {
        text = "\n";  // the last row was cut off: the next one starts on a line of its own
    }
    if (!text.empty()) {
        const std::string error = append_record(path, text, true);
        if (!error.empty()) return path + " cannot be written: " + error;
    }
    // The path is set only after the header or newline has been written, so a failed start leaves
    // recording off.
    console.state.recording_path = path;
    show_recording(console, true);
    return "";
}

void record_readings(Console& console) {
    const std::string path =
        console.platform.host.save_file({"Record Readings", "Readings (*.csv)|*.csv", "", "csv", 1});
    if (path.empty()) return;
    const std::string error = start_recording(console, path);
    if (!error.empty()) console.message(error);
}

void stop_recording(Console& console) {
    console.state.recording_path.clear();
    show_recording(console, false);
}

}  // namespace talvern

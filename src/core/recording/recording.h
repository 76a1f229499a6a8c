#pragma once

#include <string>

namespace talvern {

class Console;

// Hooks the recording to the history and to its two menu entries.
void wire_recording(Console& console);

// Starts recording to `path`: a new or empty file gets the header row; an
// existing one is appended to only when its header is ours. Returns "" or
// the reason it could not start.
std::string start_recording(Console& console, const std::string& path);

// The menu entry "Record Readings…": asks for a file and starts recording.
void record_readings(Console& console);

// The menu entry "Stop Recording".
void stop_recording(Console& console);

}  // namespace talvern

/*
 * Writes each field of a DownloadSession through a held reference, moving strings and byte buffers
 * in. The writer keeps nothing but that reference, so short-lived writers can be made for each
 * change, as long as the session outlives them.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/state/download_session.h"

namespace talvern {

// The download's hold on its session: the one way DownloadSession changes.
class DownloadSessionWriter {
public:
    explicit DownloadSessionWriter(DownloadSession& session) : s_(session) {}

    void set_active(bool active) { s_.active_ = active; }
    void enter(DownloadState state) { s_.state_ = state; }
    void set_prompt_showing(bool showing) { s_.prompt_showing_ = showing; }
    void set_expected_reply(Bytes reply) { s_.expected_reply_ = std::move(reply); }
    void set_blink_on(bool on) { s_.blink_on_ = on; }
    void set_file_path(std::string path) { s_.file_path_ = std::move(path); }
    void set_next_line(std::int32_t line) { s_.next_line_ = line; }
    void set_line_count(std::int32_t count) { s_.line_count_ = count; }
    void set_line(Bytes line) { s_.line_ = std::move(line); }
    // The three cursor fields are set together because read_srec_line resumes only when the path
    // matches, and then seeks to the offset as the start of that line.
    void set_cursor(std::string path, std::int32_t line, std::int64_t offset) {
        s_.cursor_path_ = std::move(path);
        s_.cursor_line_ = line;
        s_.cursor_offset_ = offset;
    }

private:
    DownloadSession& s_;
};

}  // namespace talvern

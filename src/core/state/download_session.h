#pragma once

#include <cstdint>
#include <string>

#include "core/protocol/bytes.h"
#include "core/state/download_state.h"

namespace talvern {

class DownloadSessionWriter;

// The firmware download under way, or the last one; written by the download alone.
class DownloadSession {
public:
    // The console is in the bootloader dialogue: every chunk goes to it.
    bool active() const { return active_; }
    DownloadState state() const { return state_; }
    // A prompt is open: received chunks are only logged.
    bool prompt_showing() const { return prompt_showing_; }
    // The reply the current state waits for.
    const Bytes& expected_reply() const { return expected_reply_; }
    // The download message shows on this tick of its blink.
    bool blink_on() const { return blink_on_; }

    // The S-record file chosen and the next of its lines to send, from 1.
    const std::string& file_path() const { return file_path_; }
    std::int32_t next_line() const { return next_line_; }
    // The lines of the chosen file, for the progress shown.
    std::int32_t line_count() const { return line_count_; }
    // The line read last, as it goes out.
    const Bytes& line() const { return line_; }

    // Where line cursor_line() of cursor_path() starts, so that each line is
    // read on from the last one instead of from the top of the file.
    const std::string& cursor_path() const { return cursor_path_; }
    std::int32_t cursor_line() const { return cursor_line_; }
    std::int64_t cursor_offset() const { return cursor_offset_; }

private:
    friend class DownloadSessionWriter;

    bool active_ = false;
    DownloadState state_ = DownloadState::IDLE;
    bool prompt_showing_ = false;
    Bytes expected_reply_;
    bool blink_on_ = false;
    std::string file_path_;
    std::int32_t next_line_ = 0;
    std::int32_t line_count_ = 0;
    Bytes line_;
    std::string cursor_path_;
    std::int32_t cursor_line_ = 0;
    std::int64_t cursor_offset_ = 0;
};

}  // namespace talvern

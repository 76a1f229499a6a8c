#pragma once

#include <cstdint>

namespace talvern {

// The states of the bootloader dialogue; 9 is never used.
enum class DownloadState : std::uint8_t {
    IDLE = 0,  // no dialogue has started
    ENTERED_PROG_MODE = 1,
    AWAIT_BOOT_SEC_RESP = 2,
    ERASE_SENT = 3,
    ERASE_ACK_1_EXPECTED = 4,
    ERASE_ACK_2_EXPECTED = 5,
    PROG_SENT = 6,
    S_REC_SENT = 7,
    EOF_SENT = 8,
    RST_SENT = 10,
    ENTR_SENT = 11,
};

// The state's name as messages show it; "" for IDLE.
const char* download_state_name(DownloadState state);
// How the event log labels a frame sent or received in the state; nullptr
// where the state has no label of its own.
const char* download_log_label(DownloadState state);

}  // namespace talvern

#pragma once

#include <string>

#include "core/state/link_state.h"

namespace talvern {

// The states of the bootloader dialogue; 9 is never used.
enum DownloadState : int {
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

constexpr const char* downloadTitle = "Talvern KRV824 GUI";

// The state's name as messages show it ("" for a number that is no state).
std::string download_state_name(int state);
// The interval download_timer gets on entering the state, in ms.
int download_timeout_ms(int state);
// The length of the reply the state waits for, in bytes.
int download_reply_length(int state);
// The reply the state waits for; empty where it waits for none.
Bytes expected_reply_for(int state);
// ", Expected ->TPE\r\n  Rcved -> " and the like: how an invalid-reply
// message names what the state waited for.
std::string expected_reply_text(int state);
// The message shown when the state times out.
std::string timeout_message(int state);

// "TP" CR LF: the bootloader has the whole image.
const Bytes& end_of_image_reply();

}  // namespace talvern

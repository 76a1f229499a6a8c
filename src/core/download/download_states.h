#pragma once

#include <string>

#include "core/state/link_state.h"

namespace talvern {

constexpr const char* downloadTitle = "Talvern KRV824 GUI";

// The interval download_timer gets on entering the state, in ms.
int download_timeout_ms(DownloadState state);
// The length of the reply the state waits for, in bytes.
int download_reply_length(DownloadState state);
// The reply the state waits for; empty where it waits for none.
Bytes expected_reply_for(DownloadState state);
// ", Expected ->TPE\r\n  Rcved -> " and the like: how an invalid-reply
// message names what the state waited for.
std::string expected_reply_text(DownloadState state);
// The message shown when the state times out.
std::string timeout_message(DownloadState state);

// "TP" CR LF: the bootloader has the whole image.
const Bytes& end_of_image_reply();

}  // namespace talvern

#pragma once

#include "core/platform/log_sink.h"
#include "core/state/download_state.h"

namespace talvern {

// The download category of the diagnostic log: the bootloader dialogue moves
// from one state to the next ("ERASE_SENT -> ERASE_ACK_1_EXPECTED"), or the
// download ends in a state ("ended in S_REC_SENT").
void trace_download_state(LogSink& log, DownloadState from, DownloadState to);
void trace_download_end(LogSink& log, DownloadState last);

}  // namespace talvern

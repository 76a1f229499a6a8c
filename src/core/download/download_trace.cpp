/*
 * Formats state changes and the end of a download as text for the download log category, passing
 * the formatting as lambdas to log_to.
 */
#include "core/download/download_trace.h"

#include <string>

namespace talvern {

namespace {

// A state whose name is empty is logged as IDLE.
std::string name_of(DownloadState state) {
    const std::string name = download_state_name(state);
    return name.empty() ? "IDLE" : name;
}

}  // namespace

void trace_download_state(LogSink& log, DownloadState from, DownloadState to) {
    log_to(log, LogCategory::download, [&] { return name_of(from) + " -> " + name_of(to); });
}

void trace_download_end(LogSink& log, DownloadState last) {
    log_to(log, LogCategory::download, [&] { return "ended in " + name_of(last); });
}

}  // namespace talvern

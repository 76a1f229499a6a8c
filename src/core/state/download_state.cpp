/*
 * Maps each DownloadState to its name for messages and its event-log label through one table
 * searched in order. IDLE is absent from the table, so it gets an empty name and no label;
 * AWAIT_BOOT_SEC_RESP and EOF_SENT are in the table but have a null label.
 */
#include "core/state/download_state.h"

namespace talvern {

namespace {

struct StateName {
    DownloadState state;
    const char* name;
    const char* log_label;  // nullptr: logged as a state unknown to the log
};

constexpr StateName names[] = {
    {DownloadState::ENTERED_PROG_MODE, "ENTERED_PROG_MODE", "(Enter Prog Mode) "},
    {DownloadState::AWAIT_BOOT_SEC_RESP, "AWAIT_BOOT_SEC_RESP", nullptr},
    {DownloadState::ERASE_SENT, "ERASE_SENT", "(E Send) "},
    {DownloadState::ERASE_ACK_1_EXPECTED, "ERASE_ACK_1_EXPECTED", "(Erase ACK1 Expected) "},
    {DownloadState::ERASE_ACK_2_EXPECTED, "ERASE_ACK_2_EXPECTED", "(Erase ACK2 Expected) "},
    {DownloadState::PROG_SENT, "PROG_SENT", "(PROG Send) "},
    {DownloadState::S_REC_SENT, "S_REC_SENT", "(S_REC Send) "},
    {DownloadState::EOF_SENT, "EOF_SENT", nullptr},
    {DownloadState::RST_SENT, "RST_SENT", "(RST Send) "},
    {DownloadState::ENTR_SENT, "ENTR_SENT", "(ENTR Send) "},
};

// Returns a pointer into the static table, valid for the program's life, or nullptr for a state
// the table lacks.
const StateName* find(DownloadState state) {
    for (const StateName& n : names)
        if (n.state == state) return &n;
    return nullptr;
}

}  // namespace

const char* download_state_name(DownloadState state) {
    const StateName* n = find(state);
    // A state missing from the table gives "" rather than nullptr, so callers can print it
    // directly.
    return n ? n->name : "";
}

const char* download_log_label(DownloadState state) {
    const StateName* n = find(state);
    return n ? n->log_label : nullptr;
}

}  // namespace talvern

/*
 * Maps each bootloader dialogue state to its time-out, reply length, awaited reply and time-out
 * message through one table, searched linearly. Every public query falls back to 0 or an empty
 * value for a state missing from the table, so such a state reads as having no time-out and
 * waiting for no reply. Reply texts are stored bare; reply_bytes adds the CR LF.
 */
#include "core/download/download_states.h"

namespace talvern {

namespace {

struct StateRow {
    DownloadState state;
    int timeout_ms;
    // Counts the CR LF too: "TPE" plus CR LF is 5 and "TE" plus CR LF is 4.
    int reply_length;
    const char* reply;  // without the CR LF every reply ends with; nullptr: waits for none
    const char* timeout_message;
};

// \r and \n in the messages are the two characters each, shown as they are.
constexpr StateRow states[] = {
    {DownloadState::ENTERED_PROG_MODE, 100, 4, nullptr,
     "Timeout 100msec : FW state = ENTERED_PROG_MODE, Expected OK Report"},
    {DownloadState::AWAIT_BOOT_SEC_RESP, 100, 5, "TPE",
     "Timeout 100msec : FW state = AWAIT_BOOT_SEC_RESP, Expected 'TPE\\r\\n'"},
    {DownloadState::ERASE_SENT, 100, 5, "TOE", "Timeout 100msec : FW state = ERASE_SENT, Expected 'TOE\\r\\n'"},
    {DownloadState::ERASE_ACK_1_EXPECTED, 5000, 4, "TE",
     "Timeout 5 sec : FW state = ERASE_ACK1_EXPECTED, Expected 'TE\\r\\n'"},
    {DownloadState::ERASE_ACK_2_EXPECTED, 100, 5, "TPE",
     "Timeout 100msec : FW state = ERASE_ACK2_EXPECTED, Expected 'TPE\\r\\n'"},
    {DownloadState::PROG_SENT, 100, 5, "TOP", "Timeout 100msec : FW state = PROG_SENT, Expected 'TOP\\r\\n'"},
    {DownloadState::S_REC_SENT, 1000, 4, "T*", "Timeout 100msec : FW state = S_REC_SENT, Expected 'T*\\r\\n'"},
    {DownloadState::EOF_SENT, 400, 4, nullptr, "EOF_SENT: Sending RST msg after 400 msec"},
    {DownloadState::RST_SENT, 10000, 15, nullptr, "Timeout 10 sec: RST_SENT. Expected System Status Telemetry message"},
    {DownloadState::ENTR_SENT, 100, 5, "TPE", "Timeout 100msec: ENTR_SENT. Expected 'TPE\\r\\n'"},
};

// Returns nullptr for a state that has no row, which each query below turns into 0 or empty.
const StateRow* row(DownloadState state) {
    for (const StateRow& r : states)
        if (r.state == state) return &r;
    return nullptr;
}

// Appends the terminator, so "TE" becomes the four bytes T, E, CR, LF.
Bytes reply_bytes(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
}

}  // namespace

int download_timeout_ms(DownloadState state) {
    const StateRow* r = row(state);
    return r ? r->timeout_ms : 0;
}

int download_reply_length(DownloadState state) {
    const StateRow* r = row(state);
    return r ? r->reply_length : 0;
}

Bytes expected_reply_for(DownloadState state) {
    const StateRow* r = row(state);
    // Both a null reply and a missing row give an empty Bytes.
    return r && r->reply ? reply_bytes(r->reply) : Bytes{};
}

std::string expected_reply_text(DownloadState state) {
    const StateRow* r = row(state);
    // The \r\n is written as four visible characters, not as a line break; "TOE" gives ", Expected
    // ->TOE\r\n  Rcved -> ".
    return r && r->reply ? std::string(", Expected ->") + r->reply + "\\r\\n  Rcved -> " : "";
}

std::string timeout_message(DownloadState state) {
    const StateRow* r = row(state);
    return r ? r->timeout_message : "";
}

// Built on the first call and kept as a static, so the returned reference stays valid for the rest
// of the program.
const Bytes& end_of_image_reply() {
    static const Bytes reply = reply_bytes("TP");
    return reply;
}

}  // namespace talvern

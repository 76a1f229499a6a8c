#include "core/download/download_states.h"

namespace talvern {

namespace {

struct StateRow {
    int state;
    const char* name;
    int timeout_ms;
    int reply_length;
    const char* reply;  // without the CR LF every reply ends with; nullptr: waits for none
    const char* timeout_message;
};

// \r and \n in the messages are the two characters each, shown as they are.
constexpr StateRow states[] = {
    {ENTERED_PROG_MODE, "ENTERED_PROG_MODE", 100, 4, nullptr,
     "Timeout 100msec : FW state = ENTERED_PROG_MODE, Expected OK Report"},
    {AWAIT_BOOT_SEC_RESP, "AWAIT_BOOT_SEC_RESP", 100, 5, "TPE",
     "Timeout 100msec : FW state = AWAIT_BOOT_SEC_RESP, Expected 'TPE\\r\\n'"},
    {ERASE_SENT, "ERASE_SENT", 100, 5, "TOE", "Timeout 100msec : FW state = ERASE_SENT, Expected 'TOE\\r\\n'"},
    {ERASE_ACK_1_EXPECTED, "ERASE_ACK_1_EXPECTED", 5000, 4, "TE",
     "Timeout 5 sec : FW state = ERASE_ACK1_EXPECTED, Expected 'TE\\r\\n'"},
    {ERASE_ACK_2_EXPECTED, "ERASE_ACK_2_EXPECTED", 100, 5, "TPE",
     "Timeout 100msec : FW state = ERASE_ACK2_EXPECTED, Expected 'TPE\\r\\n'"},
    {PROG_SENT, "PROG_SENT", 100, 5, "TOP", "Timeout 100msec : FW state = PROG_SENT, Expected 'TOP\\r\\n'"},
    {S_REC_SENT, "S_REC_SENT", 1000, 4, "T*", "Timeout 100msec : FW state = S_REC_SENT, Expected 'T*\\r\\n'"},
    {EOF_SENT, "EOF_SENT", 400, 4, nullptr, "EOF_SENT: Sending RST msg after 400 msec"},
    {RST_SENT, "RST_SENT", 10000, 15, nullptr, "Timeout 10 sec: RST_SENT. Expected System Status Telemetry message"},
    {ENTR_SENT, "ENTR_SENT", 100, 5, "TPE", "Timeout 100msec: ENTR_SENT. Expected 'TPE\\r\\n'"},
};

const StateRow* row(int state) {
    for (const StateRow& r : states)
        if (r.state == state) return &r;
    return nullptr;
}

Bytes reply_bytes(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
}

}  // namespace

std::string download_state_name(int state) {
    const StateRow* r = row(state);
    return r ? r->name : "";
}

int download_timeout_ms(int state) {
    const StateRow* r = row(state);
    return r ? r->timeout_ms : 0;
}

int download_reply_length(int state) {
    const StateRow* r = row(state);
    return r ? r->reply_length : 0;
}

Bytes expected_reply_for(int state) {
    const StateRow* r = row(state);
    return r && r->reply ? reply_bytes(r->reply) : Bytes{};
}

std::string expected_reply_text(int state) {
    const StateRow* r = row(state);
    return r && r->reply ? std::string(", Expected ->") + r->reply + "\\r\\n  Rcved -> " : "";
}

std::string timeout_message(int state) {
    const StateRow* r = row(state);
    return r ? r->timeout_message : "";
}

const Bytes& end_of_image_reply() {
    static const Bytes reply = reply_bytes("TP");
    return reply;
}

}  // namespace talvern

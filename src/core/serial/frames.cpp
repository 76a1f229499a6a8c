#include "core/serial/frames.h"

#include <algorithm>
#include <charconv>

#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/platform/serial_port.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"

namespace talvern {

namespace {

constexpr std::size_t textFieldLength = 10;

int box(const CheckBox& check) { return check.checked() ? 1 : 0; }

void put_word(Bytes& frame, std::size_t at, std::uint16_t value) {
    frame[at] = static_cast<std::uint8_t>(value >> 8);
    frame[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Copies up to ten characters of `text` into frame[at..at+9], padded with blanks.
void put_text(Bytes& frame, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < textFieldLength; ++i)
        frame[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0x20;
}

// Reads a numeric control; tells the operator and returns nothing when the
// text is not a number the frame can carry.
std::optional<std::uint16_t> read_word(Console& console, const TextBox& field, const std::string& what) {
    if (auto value = parse_word(field.text())) return value;
    console.message(what + " \"" + field.text() +
                    "\" is not a number from -32768 to 65535, so the request was not sent.");
    return std::nullopt;
}

// Steps 1 and 2 of every builder: leave the request pending while the link
// is busy, else claim the link.
bool claim_link(LinkState& state, bool& pending_flag) {
    if (state.request_busy) {
        pending_flag = true;
        return false;
    }
    state.request_busy = true;
    pending_flag = false;
    return true;
}

// A read for a port past the last one is never sent.
bool port_in_range(LinkState& state, bool& pending_flag) {
    if (state.port_read_index < portCount) return true;
    pending_flag = false;
    return false;
}

}  // namespace

std::optional<std::uint16_t> parse_word(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last || value < -32768 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

void append_checksum(Console& console, int n) {
    Bytes& frame = console.state.tx_frame;
    std::uint16_t sum = 0;
    for (int i = 0; i < n; ++i) sum = static_cast<std::uint16_t>(sum + frame[static_cast<std::size_t>(i)]);
    put_word(frame, static_cast<std::size_t>(n), sum);
}

void send_frame(Console& console, int reply_length) {
    // Nothing goes out of a closed port: the link stays idle and the log
    // shows no request that was never sent.
    if (console.state.link_mode == LinkType::serial && !console.serial.port_open()) {
        console.state.request_busy = false;
        return;
    }
    log_tx(console);
    serial_write(console, reply_length);
}

void build_system_write(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    if (state.system_reset_requested) {
        if (!claim_link(state, state.pending_system_write)) return;
        state.system_reset_requested = false;
        state.tx_frame = {codeReset, 'R', 'E', 'S', 'E', 'T', 0, 0};
        append_checksum(console, 6);
        restart_auto_refresh(console);
        send_frame(console, ackReplyLength);
        std::fill_n(state.port_settings_loaded.begin(), portCount, 0);
        return;
    }
    if (state.request_busy) {
        state.pending_system_write = true;
        return;
    }
    const auto total = read_word(console, form.POWER_LIMIT_WITH_BOTH_SUPPLIES, "The total power limit");
    const auto supply1 =
        total ? read_word(console, form.POWER_LIMIT_WITH_SUPPLY_1, "The supply 1 power limit") : std::nullopt;
    const auto supply2 =
        supply1 ? read_word(console, form.POWER_LIMIT_WITH_SUPPLY_2, "The supply 2 power limit") : std::nullopt;
    if (!supply2) {
        state.pending_system_write = false;
        return;
    }
    claim_link(state, state.pending_system_write);
    Bytes& frame = state.tx_frame;
    frame.assign(20, 0);
    frame[0] = codeSystemWrite;
    frame[1] = static_cast<std::uint8_t>(64 * box(form.POWER_MANAGEMENT_OFF) + 32 * box(form.AC_DISCONNECT_SELECT) +
                                         16 * box(form.PORT_KNOCKOFF_ENABLE) + 8 * box(form.CALIBRATE_CURRENT) +
                                         4 * box(form.CALIBRATE) + 3);
    // A calibration is requested once.
    form.CALIBRATE.set_value(vbUnchecked);
    form.CALIBRATE_CURRENT.set_value(vbUnchecked);
    put_word(frame, 2, *total);
    put_word(frame, 4, *supply1);
    put_word(frame, 6, *supply2);
    put_text(frame, 8, form.System_Name.text());
    append_checksum(console, 18);
    restart_auto_refresh(console);
    send_frame(console, ackReplyLength);
}

void build_flash_write(Console& console) {
    LinkState& state = console.state;
    if (!claim_link(state, state.pending_flash_write)) return;
    state.tx_frame = {codeFlashWrite, static_cast<std::uint8_t>(state.flash_write_save ? 'S' : 'T'), 0, 0};
    append_checksum(console, 2);
    restart_auto_refresh(console);
    send_frame(console, ackReplyLength);
}

void build_port_write(Console& console) {
    LinkState& state = console.state;
    MainForm& form = console.main;
    if (state.request_busy) {
        state.pending_port_write = true;
        return;
    }
    const std::uint8_t index = state.port_write_index;
    // The hub has ports 0 to 23 only.
    if (index >= portCount) {
        state.pending_port_write = false;
        return;
    }
    const auto p = static_cast<std::size_t>(index);
    const auto limit = read_word(console, form.PORT_PWR_LMT[p], "The power limit of port " + std::to_string(p + 1));
    if (!limit) {
        state.pending_port_write = false;
        return;
    }
    claim_link(state, state.pending_port_write);
    Bytes& frame = state.tx_frame;
    frame.assign(19, 0);
    frame[0] = codePortWrite;
    frame[1] = index;
    frame[2] = 0x3F;
    frame[3] = static_cast<std::uint8_t>(64 * (1 + form.PORT_SYS_MGMNT_3[p].list_index()) +
                                         32 * box(form.DETECT_LEGACY_1[p]) + box(form.PORT_SYS_MGMNT_2[p]));
    put_word(frame, 4, *limit);
    int bypass = 7 + 16 * box(form.BYPASS_DETECTION[p]);
    if (form.POWER_MANAGEMENT_OFF.checked())
        bypass += 32 * box(form.BYPASS_CLASSIFICATION[p]) + 64 * box(form.BYPASS_POWERUP[p]);
    frame[6] = static_cast<std::uint8_t>(bypass);
    put_text(frame, 7, form.Port_Description[p].text());
    append_checksum(console, 17);
    restart_auto_refresh(console);
    send_frame(console, ackReplyLength);
}

void build_system_read(Console& console) {
    LinkState& state = console.state;
    if (!claim_link(state, state.pending_system_read)) return;
    restart_auto_refresh(console);
    state.tx_frame = {codeSystemRead, 0, 0};
    append_checksum(console, 1);
    send_frame(console, readReplyLength);
}

void build_port_read(Console& console) {
    LinkState& state = console.state;
    if (!port_in_range(state, state.pending_port_read) || !claim_link(state, state.pending_port_read)) return;
    state.tx_frame = {codePortRead, state.port_read_index, 0, 0};
    append_checksum(console, 2);
    send_frame(console, readReplyLength);
}

void build_port_debug_read(Console& console) {
    LinkState& state = console.state;
    if (!port_in_range(state, state.pending_port_debug_read) || !claim_link(state, state.pending_port_debug_read))
        return;
    state.tx_frame = {codePortDebugRead, state.port_read_index, 0, 0};
    append_checksum(console, 2);
    send_frame(console, debugReplyLength);
}

}  // namespace talvern

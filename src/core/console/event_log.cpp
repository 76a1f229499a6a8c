/*
 * Builds the on-screen log lines and the labels that name each frame. A frame's label comes from a
 * table indexed by its first byte, unless a download is active, when the download state names it.
 * log_tx and log_rx prefix the loop's clock text and append the bytes, and log_line bounds the
 * list after each addition.
 */
#include "core/console/event_log.h"

#include <algorithm>
#include <array>

#include "core/console/console.h"
#include "core/platform/event_loop.h"
#include "core/state/download_state.h"

namespace talvern {

namespace {

const std::array<const char*, 13> txLabels{
    "(Identify) ",        "(Reset) ",       "(System Write) ",     "(Port Write) ",
    "(System Read) ",     "(Port Read) ",   "(Port Status Read) ", "(Port Enables Read) ",
    "(Port Debug Read) ", "(Flash Write) ", "(Set Temp Matrix) ",  " (Prog Global Matrix) ",
    "(SW Download) "};

// Entries 10 and 12 are empty, so received frames with those first bytes log with no label.
const std::array<const char*, 13> rxLabels{"(Identify) ",
                                           "(Reset) ",
                                           "(System Write) ",
                                           "(Port Write) ",
                                           "(System Read) ",
                                           "(Port Read) ",
                                           "(Port Status Read) ",
                                           "(Port Enables Read) ",
                                           "(Port Debug Read) ",
                                           "(Flash Write) ",
                                           "",
                                           "(Prog Global Matrix) ",
                                           ""};

// Returns "" for an empty frame or a first byte past the table, so an unknown command logs with no
// label.
std::string frame_label(const std::array<const char*, 13>& labels, const Bytes& frame) {
    if (frame.empty() || frame[0] >= labels.size()) return "";
    return labels[frame[0]];
}

}  // namespace

std::string render_bytes(const Bytes& bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Stops at the shorter of count and the buffer, so a count past the end is harmless.
    for (std::size_t i = 0; i < std::min(count, bytes.size()); ++i) {
        const std::uint8_t b = bytes[i];
        out += '-';
        // The high digit is written only for 16 and above: bytes 4, 0, 171 render as "-4-0-AB".
        if (b >= 16) out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string tx_label(const LinkState& state, const Bytes& frame) {
    // During a download the first byte is not used; download_log_label names the state, and a null
    // result gets fixed unknown-state text.
    if (state.download.active()) {
        const char* label = download_log_label(state.download.state());
        return label ? label
                     : " (??? UNKNOWN DOWNLOAD STATE?"
                       "?) ";
    }
    return frame_label(txLabels, frame);
}

std::string rx_label(const LinkState& state, const Bytes& chunk) {
    if (state.download.active()) {
        const char* label = download_log_label(state.download.state());
        return label ? label
                     : "(?? UNKNOW RX DOWNLOAD MODE ?"
                       "?) ";
    }
    return frame_label(rxLabels, chunk);
}

void log_line(Console& console, const std::string& text) {
    ComboBox& log = console.main.DebugLog;
    log.add_item(text);
    // After each addition trim_front is given logLineCap, so the list stays bounded however long
    // the program runs.
    log.trim_front(logLineCap);
}

void log_message(Console& console, const std::string& text) {
    log_line(console, console.loop.clock_text() + " " + text);
}

void log_tx(Console& console, const Bytes& frame) {
    log_line(console,
             console.loop.clock_text() + " TX: " + tx_label(console.state, frame) + render_bytes(frame, frame.size()));
}

void log_rx(Console& console, const Bytes& chunk, int last_index) {
    // last_index counts from zero: 2 logs three bytes, and -1 or less logs none, clamped to 0
    // before the cast to size_t.
    const auto count = static_cast<std::size_t>(std::max(last_index + 1, 0));
    log_line(console,
             console.loop.clock_text() + " RX: " + rx_label(console.state, chunk) + render_bytes(chunk, count));
}

void clear_log(Console& console) { console.main.DebugLog.clear(); }

}  // namespace talvern

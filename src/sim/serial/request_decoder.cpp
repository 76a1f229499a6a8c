/*
 * Cuts the console's byte stream into Request values. feed appends to buffer_ and calls parse,
 * which walks from the front of the buffer. It checks for the four bytes ENTR first, then looks up
 * the code byte in frameTypes to learn the frame's length, and takes a frame only when that many
 * bytes are present and checksum_holds. parse erases what it consumed or skipped in one step and
 * keeps any waiting tail, so the next feed or flush resumes there; skipped_ counts every dropped
 * byte.
 */
#include "sim/serial/request_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

namespace talvern::sim {

namespace {

struct FrameType {
    std::uint8_t code;
    std::size_t length;
    RequestKind kind;
};

// Each length includes the code byte and the two checksum bytes. A byte whose code is absent from
// this table never starts a frame.
constexpr std::array<FrameType, 10> frameTypes{{
    {0x00, 3, RequestKind::identify},
    {0x01, 8, RequestKind::reset},
    {0x02, 20, RequestKind::systemWrite},
    {0x03, 19, RequestKind::portWrite},
    {0x04, 3, RequestKind::systemRead},
    {0x05, 4, RequestKind::portRead},
    {0x08, 4, RequestKind::portDebugRead},
    {0x09, 4, RequestKind::flashWrite},
    {0x0C, 3, RequestKind::swDownload},
    {0x0D, 3, RequestKind::preProbe},
}};

// This is matched before the code table, and its first letter, 0x45, is not one of the frame
// codes.
constexpr std::array<std::uint8_t, 4> enterCommand{'E', 'N', 'T', 'R'};

std::optional<FrameType> frame_type(std::uint8_t code) {
    for (const FrameType& type : frameTypes)
        if (type.code == code) return type;
    return std::nullopt;
}

// The last two bytes are the sum of the others, high byte first.
bool checksum_holds(const Bytes& buffer, std::size_t length) {
    unsigned sum = 0;
    // Sums bytes 0 to length-3. Every frame passed in has at least 3 bytes, so the index length-2
    // is valid.
    for (std::size_t i = 0; i + 2 < length; ++i) sum += buffer[i];
    return (sum & 0xFFFF) == (buffer[length - 2] * 256U + buffer[length - 1]);
}

}  // namespace

std::string request_name(RequestKind kind) {
    switch (kind) {
        case RequestKind::identify: return "Identify";
        case RequestKind::reset: return "Reset";
        case RequestKind::systemWrite: return "System Write";
        case RequestKind::portWrite: return "Port Write";
        case RequestKind::systemRead: return "System Read";
        case RequestKind::portRead: return "Port Read";
        case RequestKind::portDebugRead: return "Port Debug Read";
        case RequestKind::flashWrite: return "Flash Write";
        case RequestKind::swDownload: return "SW Download";
        case RequestKind::preProbe: return "Pre-probe";
        case RequestKind::enterBootloader: return "ENTR";
    }
    return "?";
}

std::vector<Request> RequestDecoder::feed(const Bytes& bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    std::vector<Request> out;
    parse(out);
    return out;
}

// Each pass drops one byte and parses again, so a code byte whose frame will never complete stops
// blocking the frames behind it. The loop ends only when buffer_ is empty, so every held byte is
// either consumed into a request or counted in skipped_.
std::vector<Request> RequestDecoder::flush() {
    std::vector<Request> out;
    while (!buffer_.empty()) {
        buffer_.erase(buffer_.begin());
        ++skipped_;
        parse(out);
    }
    return out;
}

void RequestDecoder::parse(std::vector<Request>& out) {
    std::size_t start = 0;
    while (start < buffer_.size()) {
        const std::size_t available = buffer_.size() - start;
        // When fewer than four bytes remain, only that many are compared, so "EN" at the end of
        // the buffer is kept as a possible start of ENTR.
        const auto enter_end = std::min(available, enterCommand.size());
        if (std::equal(enterCommand.begin(), enterCommand.begin() + static_cast<std::ptrdiff_t>(enter_end),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(start))) {
            if (enter_end < enterCommand.size()) break;  // wait for the rest of "ENTR"
            out.push_back({RequestKind::enterBootloader, Bytes(enterCommand.begin(), enterCommand.end())});
            start += enterCommand.size();
            continue;
        }
        const auto type = frame_type(buffer_[start]);
        // A known code with too few bytes after it stops the whole parse, even if later bytes
        // could form frames. Only more input or flush gets past it.
        if (type && available < type->length) break;  // wait for the rest of the frame
        if (type) {
            Bytes frame(buffer_.begin() + static_cast<std::ptrdiff_t>(start),
                        buffer_.begin() + static_cast<std::ptrdiff_t>(start + type->length));
            // When the checksum fails, only one byte is dropped, so a real frame that starts
            // inside the rejected bytes is still found.
            if (checksum_holds(frame, frame.size())) {
                out.push_back({type->kind, std::move(frame)});
                start += type->length;
                continue;
            }
        }
        ++start;
        ++skipped_;
    }
    // A single erase at the end avoids shifting the buffer once per consumed frame.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace talvern::sim

#include "core/protocol/frame_assembler.h"

#include <algorithm>

#include "core/protocol/request_codes.h"

namespace talvern {

namespace {

constexpr std::size_t shortReport = 4;
constexpr std::size_t longReport = 5;

}  // namespace

void FrameAssembler::await(int length, Cut cut) {
    awaited_ = length;
    cut_ = cut;
    telemetry_watched_ = false;
}

void FrameAssembler::add(const Bytes& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void FrameAssembler::discard() {
    const bool whole_telemetry =
        bytes_.size() >= telemetryLength && starts_like_telemetry() && frame_sum_checks(bytes_, telemetryLength);
    bytes_.resize(whole_telemetry ? telemetryLength : 0);
}

bool FrameAssembler::starts_like_telemetry() const {
    return !bytes_.empty() && bytes_[0] == telemetryFirstByte &&
           (bytes_.size() < 2 || bytes_[1] == telemetrySecondByte);
}

std::size_t FrameAssembler::telemetry_inside(std::size_t before) const {
    const std::size_t end = std::min(before, bytes_.size());
    for (std::size_t at = 1; at < end; ++at) {
        if (bytes_[at] != telemetryFirstByte) continue;
        if (at + 1 == bytes_.size()) return at;  // its second byte is still to come
        if (bytes_[at + 1] != telemetrySecondByte) continue;
        if (at + telemetryLength > bytes_.size()) return at;  // still arriving
        const Bytes candidate(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes_.begin() + static_cast<std::ptrdiff_t>(at + telemetryLength));
        if (frame_sum_checks(candidate, telemetryLength)) return at;
    }
    return 0;
}

bool FrameAssembler::report_checks(std::size_t length) const {
    return bytes_.size() >= length && frame_sum_checks(bytes_, length);
}

std::optional<FrameAssembler::Frame> FrameAssembler::take() {
    if (bytes_.empty()) return std::nullopt;
    std::size_t length = 0;
    bool telemetry = false;
    if (starts_like_telemetry()) {
        // One byte cannot tell; from two on, 03 FF waits for the whole telemetry.
        if (bytes_.size() < 2 || bytes_.size() < telemetryLength) return std::nullopt;
        length = telemetryLength;
        telemetry = true;
    } else if (cut_ == Cut::download_report) {
        if (report_checks(shortReport)) {
            length = shortReport;
        } else if (report_checks(longReport)) {
            length = longReport;
        } else if (bytes_.size() > shortReport) {
            length = bytes_.size();  // no report checks: the chunk as it is
        } else {
            return std::nullopt;
        }
    } else if (awaited_ <= 1) {
        length = bytes_.size();
    } else if (const std::size_t part = reply_part_length()) {
        // The part before a telemetry still arriving waits for it.
        if (part + telemetryLength > bytes_.size()) return std::nullopt;
        length = part;
    } else if (bytes_.size() >= static_cast<std::size_t>(awaited_)) {
        length = static_cast<std::size_t>(awaited_);
    } else {
        return std::nullopt;
    }
    Frame frame{telemetry, Bytes(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length))};
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length));
    return frame;
}

// A hub that restarts in the middle of a reply sends its telemetry after
// the part it sent: once the awaited length does not check, or the reply is
// late, a telemetry inside the awaited span ends the part before it.
std::size_t FrameAssembler::reply_part_length() const {
    const auto awaited = static_cast<std::size_t>(awaited_);
    const bool whole_reply_checks = bytes_.size() >= awaited && frame_sum_checks(bytes_, awaited);
    if (whole_reply_checks || (bytes_.size() < awaited && !telemetry_watched_)) return 0;
    return telemetry_inside(awaited);
}

Bytes FrameAssembler::take_all() {
    Bytes all;
    all.swap(bytes_);
    return all;
}

int FrameAssembler::wanted() const {
    const auto held_now = static_cast<int>(bytes_.size());
    constexpr auto telemetry = static_cast<int>(telemetryLength);
    if (!bytes_.empty() && starts_like_telemetry()) {
        // A second byte tells whether 03 starts the telemetry or a reply.
        if (held_now < 2) return 1;
        return std::max(1, telemetry - held_now);
    }
    if (cut_ == Cut::download_report) return std::max(1, static_cast<int>(shortReport) - held_now);
    if (awaited_ <= 1) return 1;
    // A part of a reply with a telemetry behind it: wake once that
    // telemetry can be whole.
    if (const std::size_t part = reply_part_length()) return std::max(1, static_cast<int>(part) + telemetry - held_now);
    // A late reply may be a telemetry in its place: wake at its length first.
    const int next = bytes_.empty() && telemetry_watched_ ? std::min(awaited_, telemetry) : awaited_;
    return std::max(1, next - held_now);
}

}  // namespace talvern

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/protocol/bytes.h"
#include "core/protocol/frame_sum.h"

namespace talvern {

// Bytes read from the serial port and not yet handled, cut into the frames
// the console handles however the line chunked them. The hub's status
// telemetry (03 FF, 15 bytes) is a frame whenever it starts what is held,
// whatever the outstanding request waits for; otherwise a frame is the
// length of the reply awaited, or the part of it that came before a
// telemetry. What follows a frame stays for the next one.
class FrameAssembler {
public:
    // How the next reply is cut: at the awaited length, or as the
    // application's answer to the SW Download request, which is four bytes
    // (code, 0, checksum) or five (code, 0, status, checksum).
    enum class Cut : std::uint8_t { awaited, download_report };

    struct Frame {
        bool telemetry = false;
        Bytes bytes;
    };

    // The outstanding request waits for `length` bytes; 1 or less takes
    // whatever has arrived. Until `watch_for_telemetry`, a long reply is
    // awaited whole: the port need not wake at the telemetry's length.
    void await(int length, Cut cut = Cut::awaited);
    // The reply is late: it may be the telemetry of a hub that restarted.
    void watch_for_telemetry() { telemetry_watched_ = true; }
    int awaited() const { return awaited_; }

    void add(const Bytes& bytes);
    // Drops what is held, except a whole status telemetry at its start:
    // that is a frame of its own, not the rest of a reply.
    void discard();
    // The next whole frame, taken out of what is held.
    std::optional<Frame> take();
    // Everything held, as one chunk.
    Bytes take_all();
    std::size_t held() const { return bytes_.size(); }
    // How many more bytes must arrive before the next frame can be told.
    int wanted() const;

private:
    bool starts_like_telemetry() const;
    bool report_checks(std::size_t length) const;
    // Where a telemetry starts after the first byte and before `before`,
    // whole and checking or still arriving; 0 if none does.
    std::size_t telemetry_inside(std::size_t before) const;
    // The length of a reply part that a telemetry cut short; 0 if none did.
    std::size_t reply_part_length() const;

    Bytes bytes_;
    int awaited_ = 0;
    Cut cut_ = Cut::awaited;
    bool telemetry_watched_ = false;
};

}  // namespace talvern

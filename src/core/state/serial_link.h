#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/protocol/frame_assembler.h"
#include "core/state/port_count.h"

namespace talvern {

// The requests the serial scheduler serves, in the order it serves them:
// writes before reads.
enum class Request : std::uint8_t { system_write, flash_write, port_write, system_read, port_read, port_debug_read };
constexpr std::size_t requestCount = 6;

// What became of an exchange on the serial link: the hub answered it, the
// answer failed its checksum (or was too short to carry one), the answer's
// code answers no request of ours, or nothing came in time.
enum class Exchange : std::uint8_t { none, answered, bad_checksum, unexpected };

// Where a sweep over the ports went with its latest reply: on to the next
// port, past the last port (the sweep is complete), or nowhere, for a stray
// reply after the sweep's end.
enum class SweepStep : std::uint8_t { next_port, last_port_done, stray };

class SerialLinkWriter;

// One request in flight at a time, the requests waiting for the link and
// where the sweeps over the ports have got to. Anyone may read it; the serial
// folder alone changes it, through its friend SerialLinkWriter, and other
// folders ask the serial folder (serial/requests.h).
class SerialLink {
public:
    // An exchange is in flight, or the link is held for something else.
    bool busy() const { return busy_; }

    bool pending(Request request) const { return pending_[index(request)]; }
    bool any_pending() const {
        for (const bool p : pending_)
            if (p) return true;
        return false;
    }

    // A single-shot command reads or writes once: its reply starts no sweep.
    // A reply to one of our requests ends it.
    bool single_shot() const { return single_shot_; }

    // The next System Write goes out as a Reset, once.
    bool reset_requested() const { return reset_requested_; }

    // Whether the next Flash Write saves the settings ('S') or restores the
    // factory defaults ('T').
    bool flash_write_save() const { return flash_write_save_; }

    // The port the next Port Write writes, and the next Port Read or Port
    // Debug Read reads.
    std::uint8_t port_write_index() const { return port_write_index_; }
    std::uint8_t port_read_index() const { return port_read_index_; }

    // What the port brought and was not yet handled.
    const FrameAssembler& received() const { return received_; }

    // Replies that failed their checksum since the console started.
    int checksum_errors() const { return checksum_errors_; }

    Exchange last_exchange() const { return last_exchange_; }
    // Exchanges ended so far, whatever became of them.
    unsigned exchanges_ended() const { return exchanges_ended_; }

private:
    friend class SerialLinkWriter;

    static constexpr std::size_t index(Request request) { return static_cast<std::size_t>(request); }

    bool busy_ = false;
    std::array<bool, requestCount> pending_{};
    bool single_shot_ = false;
    bool reset_requested_ = false;
    bool flash_write_save_ = false;
    std::uint8_t port_write_index_ = 0;
    std::uint8_t port_read_index_ = 0;
    FrameAssembler received_;
    int checksum_errors_ = 0;
    Exchange last_exchange_ = Exchange::none;
    unsigned exchanges_ended_ = 0;
};

}  // namespace talvern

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

// One request in flight at a time, the requests waiting for the link and
// where the sweeps over the ports have got to.
class SerialLink {
public:
    // An exchange is in flight, or the link is held for something else.
    bool busy() const { return busy_; }
    void hold() { busy_ = true; }
    void release() { busy_ = false; }

    bool pending(Request request) const { return pending_[index(request)]; }
    bool any_pending() const {
        for (const bool p : pending_)
            if (p) return true;
        return false;
    }
    // The request goes out when the link is next free.
    void ask(Request request) { pending_[index(request)] = true; }
    void drop(Request request) { pending_[index(request)] = false; }
    void drop_all() { pending_.fill(false); }
    // Claims the link for `request`: false, leaving it pending, while the
    // link is busy.
    bool claim(Request request) {
        if (busy_) {
            ask(request);
            return false;
        }
        busy_ = true;
        drop(request);
        return true;
    }

    // A single-shot command reads or writes once: its reply starts no sweep.
    // A reply to one of our requests ends it.
    void start_single_shot() { single_shot_ = true; }
    void end_single_shot() { single_shot_ = false; }
    bool single_shot() const { return single_shot_; }

    // The next System Write goes out as a Reset, once.
    void ask_reset() { reset_requested_ = true; }
    bool reset_requested() const { return reset_requested_; }
    void reset_sent() { reset_requested_ = false; }

    // Whether the next Flash Write saves the settings ('S') or restores the
    // factory defaults ('T').
    void set_flash_write_save(bool save) { flash_write_save_ = save; }
    bool flash_write_save() const { return flash_write_save_; }

    // The port the next Port Write writes, and the next Port Read or Port
    // Debug Read reads.
    std::uint8_t port_write_index() const { return port_write_index_; }
    std::uint8_t port_read_index() const { return port_read_index_; }
    void set_port_write_index(std::uint8_t index) { port_write_index_ = index; }
    void set_port_read_index(std::uint8_t index) { port_read_index_ = index; }
    SweepStep advance_port_write() { return advance(port_write_index_); }
    SweepStep advance_port_read() { return advance(port_read_index_); }

    // What the port brought and was not yet handled.
    FrameAssembler& received() { return received_; }
    const FrameAssembler& received() const { return received_; }

    // Replies that failed their checksum since the console started; returns
    // the count with this one.
    int count_checksum_error() { return ++checksum_errors_; }
    int checksum_errors() const { return checksum_errors_; }

    void ended(Exchange result) {
        last_exchange_ = result;
        ++exchanges_ended_;
    }
    Exchange last_exchange() const { return last_exchange_; }
    // Exchanges ended so far, whatever became of them.
    unsigned exchanges_ended() const { return exchanges_ended_; }

private:
    static constexpr std::size_t index(Request request) { return static_cast<std::size_t>(request); }
    // A stray reply leaves the index at the end rather than wrapping round
    // to port 0.
    static SweepStep advance(std::uint8_t& port) {
        ++port;
        if (port > portCount) {
            port = portCount;
            return SweepStep::stray;
        }
        return port == portCount ? SweepStep::last_port_done : SweepStep::next_port;
    }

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

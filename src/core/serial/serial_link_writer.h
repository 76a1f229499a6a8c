#pragma once

#include <cstdint>

#include "core/state/serial_link.h"

namespace talvern {

// The serial folder's hold on the link: the one way SerialLink changes.
class SerialLinkWriter {
public:
    explicit SerialLinkWriter(SerialLink& link) : l_(link) {}

    // Holds the link for something other than an exchange, or frees it.
    void hold() { l_.busy_ = true; }
    void release() { l_.busy_ = false; }

    // The request goes out when the link is next free.
    void ask(Request request) { l_.pending_[SerialLink::index(request)] = true; }
    void drop(Request request) { l_.pending_[SerialLink::index(request)] = false; }
    void drop_all() { l_.pending_.fill(false); }
    // Claims the link for `request`: false, leaving it pending, while the
    // link is busy.
    bool claim(Request request) {
        if (l_.busy_) {
            ask(request);
            return false;
        }
        l_.busy_ = true;
        drop(request);
        return true;
    }

    void start_single_shot() { l_.single_shot_ = true; }
    void end_single_shot() { l_.single_shot_ = false; }

    void ask_reset() { l_.reset_requested_ = true; }
    void reset_sent() { l_.reset_requested_ = false; }

    void set_flash_write_save(bool save) { l_.flash_write_save_ = save; }

    void set_port_write_index(std::uint8_t index) { l_.port_write_index_ = index; }
    void set_port_read_index(std::uint8_t index) { l_.port_read_index_ = index; }
    SweepStep advance_port_write() { return advance(l_.port_write_index_); }
    SweepStep advance_port_read() { return advance(l_.port_read_index_); }

    // What the port brought and was not yet handled.
    FrameAssembler& received() { return l_.received_; }

    // Returns the count of checksum errors with this one.
    int count_checksum_error() { return ++l_.checksum_errors_; }

    void ended(Exchange result) {
        l_.last_exchange_ = result;
        ++l_.exchanges_ended_;
    }

private:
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

    SerialLink& l_;
};

}  // namespace talvern

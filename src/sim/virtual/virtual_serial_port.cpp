/*
 * Simulates a serial line in virtual time. Each console write reaches the attached peer as one
 * device event, timed after earlier writes. Peer bytes reach the console one at a time, a byte
 * time apart. Received bytes collect in an inbox; reaching the receive threshold posts one event
 * through the loop, and signalled_ holds off further events until input, a discard or a threshold
 * change resets it. A generation counter bumped on close drops bytes and events left over from an
 * earlier opening.
 */
#include "sim/virtual/virtual_serial_port.h"

#include <algorithm>

namespace talvern::sim {

SerialPeer* VirtualSerialPort::peer(int number) const {
    const auto found = peers_.find(number);
    return found == peers_.end() ? nullptr : found->second;
}

OpenResult VirtualSerialPort::open() {
    // The checks run in this order: already open, then a scripted refusal for this number (which
    // may lie outside 1..16), then the range.
    if (open_) return {portAlreadyOpen, "the port is already open"};
    if (const auto refused = refusals_.find(number_); refused != refusals_.end()) return refused->second;
    if (number_ < 1 || number_ > 16) return {portInvalid, "no such port"};
    open_ = true;
    // Reopening starts with an empty inbox and no pending receive event.
    inbox_.clear();
    signalled_ = false;
    return {};
}

void VirtualSerialPort::close() {
    open_ = false;
    // The new generation discards bytes still on their way to the console, and any receive event
    // already posted.
    ++generation_;
    in_flight_.clear();
    inbox_.clear();
}

void VirtualSerialPort::set_rthreshold(int bytes) {
    rthreshold_ = bytes;
    signalled_ = false;
    check_threshold();
}

bool VirtualSerialPort::discard_input() {
    if (!open_) return false;
    inbox_.clear();
    signalled_ = false;
    return true;
}

bool VirtualSerialPort::discard_output() {
    if (!open_) return false;
    for (const auto& dropped : in_flight_) *dropped = true;
    in_flight_.clear();
    // The line to the peer is free from now on, so the next write is not delayed behind dropped
    // bytes; min keeps the time of a line that is already idle.
    line_to_peer_free_ = std::min(line_to_peer_free_, loop_.now());
    return true;
}

bool VirtualSerialPort::output(const Bytes& bytes) {
    if (!open_) return false;
    written_.insert(written_.end(), bytes.begin(), bytes.end());
    // A write starts when the line is free or now, whichever is later, and takes byteTime per
    // byte: 3 bytes on an idle line at t arrive at t + 1563.
    line_to_peer_free_ =
        std::max(line_to_peer_free_, loop_.now()) + static_cast<VirtualEventLoop::Micros>(bytes.size()) * byteTime;
    const int number = number_;
    auto dropped = std::make_shared<bool>(false);
    // A flag that only this vector still holds belongs to a delivery that has already run, so it
    // is pruned.
    std::erase_if(in_flight_, [](const auto& flag) { return flag.use_count() == 1; });
    in_flight_.push_back(dropped);
    // The device is looked up on arrival: one detached meanwhile gets nothing.
    loop_.post_device(line_to_peer_free_ - loop_.now(), [this, bytes, number, dropped] {
        SerialPeer* device = peer(number);
        if (device && !*dropped) device->on_bytes(bytes);
    });
    return true;
}

Bytes VirtualSerialPort::take_written() {
    Bytes out;
    out.swap(written_);
    return out;
}

void VirtualSerialPort::raise_event(int event) {
    // The event is posted so the handler runs from the loop; it is lost if the port closes first.
    loop_.post(0, [this, event] {
        if (!open_) return;
        event_ = event;
        if (on_comm_) on_comm_();
    });
}

void VirtualSerialPort::send_to_console(const Bytes& bytes) {
    const unsigned generation = generation_;
    // Each byte is its own device event, so a threshold can be reached partway through a send; the
    // generation taken now is checked on arrival.
    for (const std::uint8_t byte : bytes) {
        line_to_console_free_ = std::max(line_to_console_free_, loop_.now()) + byteTime;
        loop_.post_device(line_to_console_free_ - loop_.now(), [this, byte, generation] { arrive(byte, generation); });
    }
}

void VirtualSerialPort::send_to_console_at_once(const Bytes& bytes) {
    // Skips the line time; bytes sent while the port is closed are dropped.
    if (!open_) return;
    inbox_.insert(inbox_.end(), bytes.begin(), bytes.end());
    check_threshold();
}

void VirtualSerialPort::arrive(std::uint8_t byte, unsigned generation) {
    if (!open_ || generation != generation_) return;
    inbox_.push_back(byte);
    check_threshold();
}

void VirtualSerialPort::check_threshold() {
    // A threshold of 0 or less turns receive events off; signalled_ stops a second event from
    // being posted before the first is handled.
    if (!open_ || signalled_ || rthreshold_ <= 0 || static_cast<int>(inbox_.size()) < rthreshold_) return;
    signalled_ = true;
    // Like a real port, the event comes through the loop, never inside a call.
    const unsigned generation = generation_;
    loop_.post(0, [this, generation] {
        // The state is checked again when the event runs, since a close, a reopen or an input may
        // have come in between; clearing signalled_ lets a later arrival signal again.
        if (!open_ || generation != generation_ || static_cast<int>(inbox_.size()) < rthreshold_) {
            signalled_ = false;
            return;
        }
        event_ = comEvReceive;
        if (on_comm_) on_comm_();
    });
}

Bytes VirtualSerialPort::input() {
    std::size_t count = inbox_.size();
    // An input length of 0 takes everything. Otherwise at most that many bytes are taken: 10
    // waiting with a length of 4 returns 4 and leaves 6.
    if (input_len_ > 0) count = std::min(count, static_cast<std::size_t>(input_len_));
    Bytes out(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(count));
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(count));
    // The flag is cleared even when bytes remain, so a later arrival or threshold change can raise
    // another event.
    signalled_ = false;
    return out;
}

}  // namespace talvern::sim

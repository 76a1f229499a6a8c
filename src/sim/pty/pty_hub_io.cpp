/*
 * Gives the hub a microsecond clock counted from construction, a timer queue keyed by due time and
 * sequence number, and an output queue. When pacing is on, the output queue drains to the master
 * descriptor at one byte per byteTime. write queues bytes and calls flush, and next_due tells a
 * waiting loop when run_due or flush has work again.
 */
#include "sim/pty/pty_hub_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace talvern::sim {

PtyHubIo::PtyHubIo(int fd, bool pacing) : fd_(fd), pacing_(pacing) {}

HubIo::Micros PtyHubIo::now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void PtyHubIo::schedule(Micros delay, std::function<void()> action) {
    // The sequence number keeps timers due at the same microsecond in the order they were
    // scheduled; a negative delay counts as zero.
    timers_.emplace(std::pair{now() + std::max<Micros>(delay, 0), sequence_++}, std::move(action));
}

void PtyHubIo::write(const Bytes& bytes) {
    // After an idle spell, pacing restarts from now, so bytes written later do not go out as a
    // burst that makes up for the idle time.
    if (output_.empty()) next_byte_ = std::max(next_byte_, now());
    output_.insert(output_.end(), bytes.begin(), bytes.end());
    flush();
}

HubIo::Micros PtyHubIo::next_due() const {
    Micros due = timers_.empty() ? -1 : timers_.begin()->first.first;
    // While blocked, the paced byte time is not reported, because the wait is for the descriptor
    // to become writable.
    if (!output_.empty() && !blocked_ && (due < 0 || next_byte_ < due)) due = next_byte_;
    return due;
}

void PtyHubIo::run_due() {
    while (!timers_.empty() && timers_.begin()->first.first <= now()) {
        // Each timer is taken out of the map before it runs, so its action may schedule timers;
        // one scheduled with no delay runs in this same call.
        auto due = timers_.extract(timers_.begin());
        due.mapped()();
    }
}

bool PtyHubIo::flush() {
    blocked_ = false;
    while (!output_.empty()) {
        std::size_t count = output_.size();
        if (pacing_) {
            const Micros time = now();
            if (time < next_byte_) return false;
            // Sends every byte whose slot has come: 1100 µs past next_byte_ gives 1100/521+1 = 3
            // bytes.
            count = std::min<std::size_t>(count, static_cast<std::size_t>((time - next_byte_) / byteTime + 1));
        }
        const std::vector<std::uint8_t> chunk(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(count));
        const ssize_t written = ::write(fd_, chunk.data(), chunk.size());
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            // On EINTR the bytes stay queued and flush returns false, leaving them for the next
            // flush.
            blocked_ = errno == EAGAIN;
            return blocked_;
        }
        if (written < 0) {  // no client on the line: the bytes are lost
            output_.clear();
            return false;
        }
        // A partial write removes only what went out, and the next byte's slot moves on by
        // byteTime for each byte written.
        output_.erase(output_.begin(), output_.begin() + written);
        next_byte_ += static_cast<Micros>(written) * byteTime;
    }
    return false;
}

}  // namespace talvern::sim

#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace talvern::testing {

// The console's end of a krv-hubsim serial line, opened raw (8N1, 19200
// baud), for one request at a time.
class SerialLine {
public:
    explicit SerialLine(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        termios settings{};
        if (fd_ < 0 || ::tcgetattr(fd_, &settings) != 0) return;
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B19200);
        settings.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(fd_, TCSANOW, &settings);
    }
    ~SerialLine() {
        if (fd_ >= 0) ::close(fd_);
    }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    bool is_open() const { return fd_ >= 0; }

    // Sends `request` and returns the reply's first `length` bytes: fewer
    // when they do not all come within `timeout_ms`, none when the request
    // cannot be written.
    std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& request, std::size_t length,
                                       int timeout_ms = 2'000) {
        if (::write(fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return {};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::vector<std::uint8_t> reply;
        while (reply.size() < length) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd ready{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
            std::uint8_t buffer[64];
            const ssize_t got = ::read(fd_, buffer, std::min(sizeof buffer, length - reply.size()));
            if (got > 0) reply.insert(reply.end(), buffer, buffer + got);
        }
        return reply;
    }

private:
    int fd_;
};

}  // namespace talvern::testing

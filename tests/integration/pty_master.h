/*
 * Opens a non-blocking pseudo-terminal master so a test can play the device end of a serial line.
 * Bytes written here reach whoever opened slave_path, and read drains what that side sent.
 */
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace talvern::testing {

// The master side of a pseudo-terminal; the slave's path is what a serial
// port opens.
class PtyMaster {
public:
    PtyMaster() {
        // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
        // O_NONBLOCK makes read stop as soon as nothing is waiting.
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) throw std::runtime_error("no pseudo-terminal");
        slave_path_ = ::ptsname(fd_);
    }
    ~PtyMaster() { close(); }
    PtyMaster(const PtyMaster&) = delete;
    PtyMaster& operator=(const PtyMaster&) = delete;

    const std::string& slave_path() const { return slave_path_; }
    void write(const std::vector<std::uint8_t>& bytes) {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("pty write failed");
    }
    // Whatever is waiting now (non-blocking).
    std::vector<std::uint8_t> read() {
        std::vector<std::uint8_t> out;
        std::uint8_t buffer[256];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + n);
        return out;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        // Resetting to -1 makes a second close, including the destructor's, do nothing.
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::string slave_path_;
};

}  // namespace talvern::testing

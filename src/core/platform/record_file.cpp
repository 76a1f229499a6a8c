#include "core/platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace talvern {

namespace {

// A header longer than this is not one of ours.
constexpr std::size_t firstLineLimit = 64 * 1024;

std::string reason() { return std::strerror(errno); }

// Closes the descriptor when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting a failure.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

}  // namespace

RecordFileStart inspect_record_file(const std::string& path) {
    RecordFileStart start;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno != ENOENT) start.error = reason();
        return start;
    }
    start.exists = true;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        start.error = reason();
        return start;
    }
    if (S_ISDIR(status.st_mode)) {
        start.error = std::strerror(EISDIR);
        return start;
    }
    // Only a regular file has rows to keep; a device is written as if empty.
    if (!S_ISREG(status.st_mode) || status.st_size == 0) return start;
    start.empty = false;
    char c = 0;
    while (start.first_line.size() < firstLineLimit) {
        const ssize_t n = ::read(file.get(), &c, 1);
        if (n < 0) {
            if (errno == EINTR) continue;
            start.error = reason();
            return start;
        }
        if (n == 0 || c == '\n') break;
        start.first_line.push_back(c);
    }
    if (!start.first_line.empty() && start.first_line.back() == '\r') start.first_line.pop_back();
    if (::pread(file.get(), &c, 1, status.st_size - 1) != 1) {
        start.error = reason();
        return start;
    }
    start.ends_in_newline = c == '\n';
    return start;
}

std::string append_record(const std::string& path, const std::string& text, bool create) {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
    Descriptor file(::open(path.c_str(), flags, 0644));
    if (file.get() < 0) return reason();
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(file.get(), text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return reason();
        }
        done += static_cast<std::size_t>(n);
    }
    // A device such as a terminal cannot be synced; only a failing file matters.
    if (::fsync(file.get()) != 0 && errno != EINVAL && errno != EROFS) return reason();
    if (!file.close()) return reason();
    return "";
}

}  // namespace talvern

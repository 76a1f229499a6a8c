/*
 * Creates a pseudo-terminal, sets its slave side to raw 19200 8N1 and publishes the slave's path
 * as a symbolic link. The constructor takes these steps in that order and closes the master if any
 * step throws. The destructor removes the link only while it still points at this slave.
 */
#include "sim/pty/pseudo_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace talvern::sim {

namespace {

// Turns the current errno into std::system_error, so each caller sets or keeps errno before
// calling it.
[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// Raw bytes at 19200 8N1 on the slave side until a client sets its own.
void make_raw(const std::string& slave_path) {
    // The slave is opened only to change its settings and is closed right after, so this process
    // does not keep it open.
    const int slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) fail("cannot open " + slave_path);
    termios settings{};
    // A failed tcgetattr leaves the line's settings as they are and raises no error.
    if (::tcgetattr(slave, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B19200);
        ::tcsetattr(slave, TCSANOW, &settings);
    }
    ::close(slave);
}

// Puts a link at `link` pointing to `target`, replacing only an earlier link.
void publish(const std::filesystem::path& link, const std::string& target) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(link, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_symlink(status)) {
        errno = EEXIST;
        fail(link.string() + " exists and is not a link");
    }
    // The new link is made under a name ending in the process id and then renamed over the old
    // one, so the path always names either the old link or the new one. A leftover temporary of
    // the same name is removed first.
    std::filesystem::path temporary = link;
    temporary += ".new" + std::to_string(::getpid());
    std::filesystem::remove(temporary, error);
    if (::symlink(target.c_str(), temporary.c_str()) != 0) fail("cannot create " + link.string());
    if (::rename(temporary.c_str(), link.c_str()) != 0) {
        // errno is saved because the cleanup remove can change it before fail reads it.
        const int saved = errno;
        std::filesystem::remove(temporary, error);
        errno = saved;
        fail("cannot create " + link.string());
    }
}

}  // namespace

PseudoTerminal::PseudoTerminal(std::filesystem::path link) : link_(std::move(link)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) fail("cannot open a pseudo-terminal");
    // Once the master is open, any failure closes it before the exception leaves, since a
    // constructor that throws runs no destructor.
    try {
        char name[128];
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0)
            fail("cannot set up the pseudo-terminal");
        slave_path_ = name;
        make_raw(slave_path_);
        publish(link_, slave_path_);
    } catch (...) {
        ::close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    std::error_code error;
    // A link that has since been replaced by one pointing at another slave is left alone.
    if (std::filesystem::is_symlink(link_, error) && std::filesystem::read_symlink(link_, error) == slave_path_)
        std::filesystem::remove(link_, error);
    ::close(master_);
}

}  // namespace talvern::sim

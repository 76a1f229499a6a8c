// Runs the real krv-hubsim program and talks to it over its pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/serial_port.h"
#include "support/bin_dir.h"
#include "support/serial_line.h"

extern char** environ;

namespace talvern {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::SerialLine;

std::string program() { return (testing::bin_dir() / "krv-hubsim").string(); }

// A krv-hubsim process with its standard error on a pipe.
class Hubsim {
public:
    explicit Hubsim(const std::vector<std::string>& arguments) {
        int pipe_ends[2];
        // Close-on-exec: no other child keeps this pipe open past the program's end.
        if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
        std::vector<std::string> words{program()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_ends[1]);
        errors_ = pipe_ends[0];
    }
    ~Hubsim() {
        if (pid_ > 0) stop();
        if (errors_ >= 0) ::close(errors_);
    }

    // Reads standard error until `text` shows up or the program ends.
    bool says(const std::string& text, int timeout_ms = 10'000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (said_.find(text) == std::string::npos) {
            if (read_errors(end) != Read::data) return false;
        }
        return true;
    }
    // Sends a stop signal and waits for the exit; returns the exit status, -1 on a time-out.
    int stop(int signal = SIGTERM) {
        ::kill(pid_, signal);
        return wait_exit();
    }
    // Waits until the program ends (its end of the pipe closes); a program
    // that does not end in time is killed and counts as -1.
    int wait_exit() {
        const auto end = Clock::now() + std::chrono::seconds(10);
        Read read;
        while ((read = read_errors(end)) == Read::data) {
        }
        if (read == Read::timeout) ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return read == Read::closed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& said() const { return said_; }

private:
    enum class Read { data, closed, timeout };
    Read read_errors(Clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd fd{errors_, POLLIN, 0};
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) return Read::timeout;
        char buffer[512];
        const ssize_t count = ::read(errors_, buffer, sizeof buffer);
        if (count <= 0) return Read::closed;
        said_.append(buffer, static_cast<std::size_t>(count));
        return Read::data;
    }

    pid_t pid_ = -1;
    int errors_ = -1;
    std::string said_;
};

class HubsimProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/krv-hubsim-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

TEST_F(HubsimProcessTest, AnswersReadsOverItsPseudoTerminalAndRemovesTheLinkAtExit) {
    const fs::path link = folder / "hub";
    Hubsim hub({"--serial", link.string(), "--devices", "1:3:6500"});
    ASSERT_TRUE(hub.says("serial line ready")) << hub.said();
    ASSERT_TRUE(fs::is_symlink(link));
    SerialLine line(link);
    ASSERT_TRUE(line.is_open());

    // Port 1's device is powered a moment after start: ask until it is.
    Bytes port_read;
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < give_up) {
        port_read = line.exchange({0x05, 0x00, 0x00, 0x05}, 27);
        if (port_read.size() == 27 && port_read[14] == 0x08) break;
    }
    EXPECT_EQ(port_read, (Bytes{0x05, 0x00, 0x00, 0xC1, 0x3C, 0x28, 0x19, 0x64, 0x01, 0xE0, 0x00, 0x87, 0x0C, 0x00,
                                0x08, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x04, 0x63}));

    const auto asked = Clock::now();
    EXPECT_EQ(line.exchange({0x04, 0x00, 0x04}, 27),
              (Bytes{0x04, 0x00, 0x10, 0x01, 0x72, 0x00, 0xB9, 0x00, 0xB9, 0x00, 0x41, 0x00, 0x23, 0x13,
                     0x18, 0x4B, 0x52, 0x56, 0x38, 0x32, 0x34, 0x55, 0x20, 0x20, 0x20, 0x04, 0xCE}));
    // Paced at 19200 baud: 27 bytes take at least 26 byte times after the first.
    EXPECT_GE(Clock::now() - asked, std::chrono::microseconds(26 * 521));

    EXPECT_EQ(line.exchange({0x08, 0x00, 0x00, 0x08}, 16),
              (Bytes{0x08, 0x00, 0x00, 0x30, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x18, 0x00, 0x01, 0x25}));

    EXPECT_EQ(hub.stop(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(HubsimProcessTest, KeepsRunningWhileNoClientHoldsTheLine) {
    const fs::path link = folder / "hub";
    Hubsim hub({"--serial", link.string(), "--no-pacing", "--identify-byte", "0xF1"});
    ASSERT_TRUE(hub.says("serial line ready"));
    for (int round = 0; round < 2; ++round) {
        SerialLine line(link);
        EXPECT_EQ(line.exchange({0x00, 0x00, 0x00}, 7), (Bytes{0x00, 0x18, 0x23, 0xF1, 0x13, 0x01, 0x3F})) << round;
    }
    // Its terminal closing ends it the same way.
    EXPECT_EQ(hub.stop(SIGHUP), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(HubsimProcessTest, RefusesABadCommandLine) {
    Hubsim hub({"--serial", (folder / "hub").string(), "--ports", "12"});
    EXPECT_EQ(hub.wait_exit(), 2);
    EXPECT_NE(hub.said().find("--ports wants 8, 16 or 24"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "hub")));
}

}  // namespace
}  // namespace talvern

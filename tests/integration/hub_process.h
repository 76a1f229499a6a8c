/*
 * Runs a program as a forked child with extra environment entries, and stops it when the owner is
 * destroyed: SIGTERM first, then SIGKILL if it is still alive about two seconds later.
 * wait_for_path polls the filesystem for a path that a child is expected to create.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/bin_dir.h"

namespace talvern::testing {

// A child process (krv-hubsim, talvern-gui) that is ended when this goes.
class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv_text{program.string()};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // putenv keeps the pointer it is given. That holds here because the strings stay alive
            // in the child's address space until execv replaces the process.
            for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv;
            for (std::string& arg : argv_text) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        // Clearing the pid of a reaped child keeps stop and later calls from signalling a pid that
        // may have been reused.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Up to 200 polls, 10 ms apart, give the child about two seconds to exit after SIGTERM.
        for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Waits (really) until `path` exists.
inline bool wait_for_path(const std::filesystem::path& path, int timeout_ms = 5000) {
    // The path is checked every 10 ms, so the default 5000 ms allows about 500 checks.
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace talvern::testing

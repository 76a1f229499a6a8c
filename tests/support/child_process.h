/*
 * Test helpers for running another program and waiting on the files it makes. ChildProcess starts
 * the program with posix_spawn, passing this process's environment plus any added NAME=VALUE
 * entries, and stops it on destruction: SIGTERM first, SIGKILL if it outlives about two seconds.
 * running() and stop() both reap the child and clear the stored pid, so a pid that was already
 * collected is never signalled again. wait_for_path polls every 10 ms until a path exists or the
 * timeout runs out.
 */
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The current environment, every entry of which is copied into the child's.
extern char** environ;

namespace talvern::testing {

// A child process (krv-hubsim, talvern-gui) that is ended when this goes.
class ChildProcess {
public:
    // `environment` holds NAME=VALUE entries added to this process's environment.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {}) {
        // The program path is also argv[0], which posix_spawn uses as the file to run.
        std::vector<std::string> words{program.string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> extra = environment;
        std::vector<char*> envp;
        for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
        // Added entries go after the inherited ones and do not replace an entry with the same
        // name.
        for (std::string& entry : extra) envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            throw std::runtime_error("cannot start " + program.string());
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        // A zero from waitpid means the child still runs; its own pid back means it has ended and
        // is now reaped.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // SIGTERM, and SIGKILL for a process still there two seconds later.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Up to 200 checks 10 ms apart, about two seconds in all.
        for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A child already reaped in the loop makes waitpid fail rather than return 0, so it is not
        // killed twice.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    // Stays -1 while no child is held.
    pid_t pid_ = -1;
};

// Waits (really) until `path` exists.
inline bool wait_for_path(const std::filesystem::path& path, int timeout_ms = 5000) {
    // The timeout is counted in 10 ms steps rather than read from a clock, so slow checks can make
    // the wait longer.
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace talvern::testing

#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "snmp/hubsim_agent.h"
#include "support/bin_dir.h"

namespace talvern::testing {

// One run of the real talvern-ctl: exit status, what it printed on each
// stream, and how long it took.
struct CtlRun {
    int status = -1;
    std::string out;
    std::string err;
    double seconds = 0;
};

inline std::string shell_quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A temporary folder of a test's own: the settings file, the runs' error
// output, files to download; removed with the object.
class CtlFolder {
public:
    CtlFolder() {
        std::string path = (std::filesystem::temp_directory_path() / "talvern-ctl-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr) throw std::runtime_error("no temporary folder");
        path_ = path;
    }
    ~CtlFolder() { std::filesystem::remove_all(path_); }
    CtlFolder(const CtlFolder&) = delete;
    CtlFolder& operator=(const CtlFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A settings file that maps COM1 to `serial_link` and names the agents' UDP port.
    std::string settings(const std::filesystem::path& serial_link, int snmp_port) const {
        const auto file = path_ / "IPset.INI";
        std::ofstream(file) << "[Serial]\r\nCOM1=" << serial_link.string() << "\r\n[SNMP]\r\nPort=" << snmp_port
                            << "\r\n[Community]\r\nRead=public\r\nSet=private\r\n";
        return file.string();
    }

    // Runs talvern-ctl with `args`, killed after `limit_s` seconds.
    CtlRun run(const std::vector<std::string>& args, int limit_s = 60) const {
        std::string command =
            "timeout " + std::to_string(limit_s) + " " + shell_quoted((bin_dir() / "talvern-ctl").string());
        for (const std::string& arg : args) command += " " + shell_quoted(arg);
        const auto err_file = path_ / "stderr.txt";
        command += " 2>" + shell_quoted(err_file.string());
        CtlRun result;
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        result.out = run_command(command, status);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ostringstream err;
        err << std::ifstream(err_file).rdbuf();
        result.err = err.str();
        return result;
    }

private:
    std::filesystem::path path_;
};

}  // namespace talvern::testing

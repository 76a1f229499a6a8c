#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/bin_dir.h"
#include "support/child_process.h"
#include "support/serial_line.h"

namespace talvern::testing {

inline std::mt19937& test_random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Whether something listens on UDP `address`:`port` (our own bind fails).
inline bool udp_in_use(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    const bool in_use = ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0;
    ::close(fd);
    return in_use;
}

// Whether a socket is bound to UDP `address`:`port`, read from the kernel's
// table: unlike a test bind, looking cannot take the port from an agent that
// is starting.
inline bool udp_bound(const std::string& address, int port) {
    in_addr at{};
    if (::inet_pton(AF_INET, address.c_str(), &at) != 1) return false;
    char local[32];
    std::snprintf(local, sizeof local, "%08X:%04X", static_cast<unsigned>(at.s_addr), static_cast<unsigned>(port));
    std::ifstream table("/proc/net/udp");
    std::string line;
    while (std::getline(table, line))
        if (line.find(std::string(" ") + local + " ") != std::string::npos) return true;
    return false;
}

// A krv-hubsim process with its SNMP agent on a random loopback address
// and high port, optionally with its serial line; ended when this goes.
class HubsimAgent {
public:
    explicit HubsimAgent(const std::vector<std::string>& extra_args = {}, bool with_serial = false,
                         const std::filesystem::path& program = bin_dir() / "krv-hubsim") {
        if (with_serial) {
            std::string folder = (std::filesystem::temp_directory_path() / "snmp-test-XXXXXX").string();
            if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no temporary folder");
            folder_ = folder;
            serial_link_ = folder_ / "hub";
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::uniform_int_distribution<int> octet(1, 254);
            address_ = "127." + std::to_string(octet(test_random())) + "." + std::to_string(octet(test_random())) +
                       "." + std::to_string(octet(test_random()));
            port_ = std::uniform_int_distribution<int>(20000, 32000)(test_random());
            if (udp_in_use(address_, port_)) continue;
            std::vector<std::string> args{"--snmp", endpoint()};
            if (with_serial) args.insert(args.end(), {"--serial", serial_link_.string(), "--no-pacing"});
            args.insert(args.end(), extra_args.begin(), extra_args.end());
            if (start(program, args)) return;
        }
        throw std::runtime_error("krv-hubsim did not start");
    }
    ~HubsimAgent() {
        process_.reset();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    HubsimAgent(const HubsimAgent&) = delete;
    HubsimAgent& operator=(const HubsimAgent&) = delete;

    const std::string& address() const { return address_; }
    int port() const { return port_; }
    std::string endpoint() const { return address_ + ":" + std::to_string(port_); }
    const std::filesystem::path& serial_link() const { return serial_link_; }

private:
    bool start(const std::filesystem::path& program, const std::vector<std::string>& args) {
        process_ = std::make_unique<ChildProcess>(program, args);
        for (int waited = 0; waited < 5000; waited += 5) {
            // An early exit: the address was taken after all, or the program refused its options.
            if (!process_->running()) return false;
            const bool serial_ready = serial_link_.empty() || std::filesystem::exists(serial_link_);
            if (serial_ready && udp_bound(address_, port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        process_.reset();
        return false;
    }

    std::unique_ptr<ChildProcess> process_;
    std::string address_;
    int port_ = 0;
    std::filesystem::path folder_;
    std::filesystem::path serial_link_;
};

// Runs a command line and returns what it wrote to standard output; the
// exit status goes to `status`.
inline std::string run_command(const std::string& command, int& status) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    status = ::pclose(pipe);
    return output;
}

}  // namespace talvern::testing

#pragma once

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim/device/hub_model.h"
#include "sim/program/hubsim_options.h"
#include "sim/pty/pseudo_terminal.h"
#include "sim/pty/pty_hub_io.h"
#include "sim/serial/hub_responder.h"

namespace talvern::sim {

// Something else the program's poll loop serves, such as the SNMP agent.
class PollClient {
public:
    virtual ~PollClient() = default;
    virtual std::vector<int> descriptors() const = 0;
    // Milliseconds until the client has work without input; -1: none.
    virtual int next_due_ms() const = 0;
    // Handles what is ready or due, without waiting.
    virtual void process() = 0;
};

// The krv-hubsim program: the hub model with its plant, the serial line on a
// pseudo-terminal, and one single-threaded poll loop.
class HubsimProgram {
public:
    // Throws std::system_error or std::runtime_error when the line or the
    // trace file cannot be set up.
    explicit HubsimProgram(const HubsimOptions& options);
    ~HubsimProgram();
    HubsimProgram(const HubsimProgram&) = delete;
    HubsimProgram& operator=(const HubsimProgram&) = delete;

    HubModel& model() { return model_; }
    void add_client(PollClient& client) { clients_.push_back(&client); }
    // The pseudo-terminal's slave device; empty without a serial line.
    std::string serial_device() const { return pty_ ? pty_->slave_path() : std::string(); }

    // Runs until SIGINT, SIGTERM or SIGHUP; returns the exit status.
    int run();

    // Writes a received request of another interface (SNMP) to the trace.
    void trace_request(const std::string& what);

private:
    void catch_stop_signals();
    HubIo::Micros elapsed() const;
    void read_line();
    void write_trace(const TraceEntry& entry);

    HubsimOptions options_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    HubModel model_;
    std::unique_ptr<PseudoTerminal> pty_;
    std::unique_ptr<PtyHubIo> io_;
    std::unique_ptr<HubResponder> responder_;
    std::FILE* trace_ = nullptr;
    bool trace_owned_ = false;
    HubIo::Micros line_retry_at_ = 0;  // while no client holds the line: when to look again
    std::vector<PollClient*> clients_;
    sigset_t waiting_mask_{};  // the signal mask while the loop waits
};

}  // namespace talvern::sim

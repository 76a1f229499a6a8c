/*
 * Runs the simulator as one ppoll loop feeding a HubModel from a pseudo-terminal and from any
 * PollClient objects. The constructor blocks the stop signals, attaches the plant, opens the trace
 * and, only when a serial link is wanted, makes the pseudo-terminal, its PtyHubIo and the
 * responder. Each pass of run advances the model to the elapsed time, lets io run due work and
 * flush, gathers descriptors and the nearest deadline, then waits with the stop signals open and
 * hands input to read_line and to each client.
 */
#include "sim/program/hubsim_program.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "sim/program/trace_line.h"

namespace talvern::sim {

namespace {

// Written only by the handler and read at the top of each pass of run.
volatile sig_atomic_t stop_requested = 0;

void on_stop_signal(int) { stop_requested = 1; }

constexpr HubIo::Micros lineRetry = 50'000;  // how often to look for a client while none holds the line

}  // namespace

// SIGINT, SIGTERM and SIGHUP (its terminal closed) are held back except while
// the loop waits, so a stop request is seen there and the link is always
// removed on the way out.
void HubsimProgram::catch_stop_signals() {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop_signals, signal);
    ::sigprocmask(SIG_BLOCK, &stop_signals, &waiting_mask_);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigdelset(&waiting_mask_, signal);
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGPIPE, SIG_IGN);
}

HubsimProgram::HubsimProgram(const HubsimOptions& options) : options_(options), model_(options.identity) {
    catch_stop_signals();
    for (const PlantEntry& entry : options_.plant) model_.attach_device(entry.port, entry.device);
    if (!options_.trace.empty()) {
        if (options_.trace == "-") {
            // Standard output is not owned, so the destructor leaves it open.
            trace_ = stdout;
        } else {
            trace_ = std::fopen(options_.trace.c_str(), "w");
            if (trace_ == nullptr)
                throw std::system_error(errno, std::generic_category(), "cannot write " + options_.trace);
            trace_owned_ = true;
        }
    }
    if (options_.serial_link.empty()) return;
    pty_ = std::make_unique<PseudoTerminal>(options_.serial_link);
    io_ = std::make_unique<PtyHubIo>(pty_->fd(), options_.pacing);
    responder_ = std::make_unique<HubResponder>(model_, *io_, options_.responder);
    // The responder's requests and replies are traced only when a trace was asked for.
    if (trace_ != nullptr) responder_->set_trace([this](const TraceEntry& entry) { write_trace(entry); });
}

HubsimProgram::~HubsimProgram() {
    if (trace_owned_) std::fclose(trace_);
}

HubIo::Micros HubsimProgram::elapsed() const {
    // With a serial line the io's clock is used; otherwise time counts from start_.
    if (io_) return io_->now();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void HubsimProgram::trace_request(const std::string& what) {
    if (trace_ != nullptr) write_trace({elapsed(), TraceEntry::Kind::received, what, {}});
}

void HubsimProgram::write_trace(const TraceEntry& entry) {
    std::fprintf(trace_, "%s\n", trace_line(entry).c_str());
    // Flushed after each line so the trace can be followed as it grows.
    std::fflush(trace_);
}

// Reads what the console sent. While no client holds the slave side open
// the master reports an error or a hang-up; that is waited out, not fatal.
void HubsimProgram::read_line() {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t count = ::read(pty_->fd(), buffer, sizeof buffer);
        if (count > 0) {
            // The model is brought to the arrival time before the bytes are answered.
            model_.advance_to(elapsed());
            responder_->receive(Bytes(buffer, buffer + count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) return;
        // End of file or another error, as when no client holds the line, pauses reading for 50
        // ms.
        line_retry_at_ = elapsed() + lineRetry;
        return;
    }
}

int HubsimProgram::run() {
    while (!stop_requested) {
        HubIo::Micros now = elapsed();
        model_.advance_to(now);
        std::vector<pollfd> fds;
        // Negative means no deadline: ppoll then waits without a timeout.
        HubIo::Micros wait = -1;
        auto wait_until = [&](HubIo::Micros due) {
            if (due < 0) return;
            // Overdue deadlines give a zero wait, so ppoll returns at once.
            const HubIo::Micros left = std::max<HubIo::Micros>(due - now, 0);
            wait = wait < 0 ? left : std::min(wait, left);
        };
        bool blocked = false;
        if (io_) {
            io_->run_due();
            blocked = io_->flush();
            now = elapsed();
            wait_until(io_->next_due());
            const bool line_up = now >= line_retry_at_;
            short events = static_cast<short>((line_up ? POLLIN : 0) | (blocked ? POLLOUT : 0));
            if (!line_up) wait_until(line_retry_at_);
            // A negative descriptor is left out: a master without a client would report hang-ups at once.
            fds.push_back({events != 0 ? pty_->fd() : -1, events, 0});
        }
        for (PollClient* client : clients_) {
            for (const int fd : client->descriptors()) fds.push_back({fd, POLLIN, 0});
            const int due = client->next_due_ms();
            // Milliseconds to microseconds: 20 gives a deadline 20,000 later.
            if (due >= 0) wait_until(now + due * 1000LL);
        }
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(wait / 1'000'000);
        // A wait of 1,250,000 gives 1 second and 250,000,000 nanoseconds.
        timeout.tv_nsec = static_cast<long>(wait % 1'000'000) * 1000;
        const int ready = ::ppoll(fds.data(), fds.size(), wait < 0 ? nullptr : &timeout, &waiting_mask_);
        // EINTR from a stop signal just goes round to the stop check.
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
        if (ready > 0 && io_) {
            // The pseudo-terminal entry is always first, since it is pushed before any client's.
            const short revents = fds[0].revents;
            if (revents & POLLIN) {
                read_line();
            } else if (revents & (POLLHUP | POLLERR)) {
                line_retry_at_ = elapsed() + lineRetry;
            }
        }
        // Every client is called each pass, whether or not its descriptors were ready.
        for (PollClient* client : clients_) client->process();
    }
    return 0;
}

}  // namespace talvern::sim

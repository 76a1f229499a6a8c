#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/boot/boot_decoder.h"
#include "sim/boot/bootloader.h"
#include "sim/device/hub_model.h"
#include "sim/serial/fault_injector.h"
#include "sim/serial/hub_io.h"
#include "sim/serial/request_decoder.h"

namespace talvern::sim {

struct ResponderOptions {
    std::uint8_t identify_byte = 0x11;  // byte 3 of the Identify answer: 0x11 or 0xF1
    bool start_in_bootloader = false;
    // Answers the pre-probe as some other device on a serial port would.
    bool answer_pre_probe = false;
    // The firmware is marked invalid: a restart ends in the bootloader, and
    // the telemetry after it says the hub needs programming.
    bool needs_programming = false;
    // The SW Download request is answered with the five-byte report (code,
    // 0, status, checksum) instead of the four-byte one.
    bool download_report_with_status = false;
    HubIo::Micros reply_delay = 1'000;       // time the hub takes to answer
    HubIo::Micros restart_time = 3'000'000;  // silence after a reset
    HubIo::Micros erase_time = 1'000'000;
    HubIo::Micros boot_announce_delay = 20'000;  // from the SW Download answer to the bootloader's TPE
    HubIo::Micros quiet_time = 20'000;           // a fragment older than this is noise
    FaultOptions faults{};
};

// One line of a trace: a request or command received, bytes sent, or a note.
struct TraceEntry {
    enum class Kind { received, sent, note };
    HubIo::Micros time;
    Kind kind;
    std::string what;
    Bytes bytes;
};

// The hub's side of the serial line: reads requests, answers them from the
// model, runs the bootloader, restarts after a reset and puts the configured
// faults on what it sends.
class HubResponder {
public:
    enum class Mode { application, bootloader, restarting };

    HubResponder(HubModel& hub, HubIo& io, const ResponderOptions& options = {});
    HubResponder(const HubResponder&) = delete;
    HubResponder& operator=(const HubResponder&) = delete;

    // Bytes from the console.
    void receive(const Bytes& bytes);

    void set_trace(std::function<void(const TraceEntry&)> trace) { trace_ = std::move(trace); }
    // Restarts as a reset request or a dip in the supply makes it: silent
    // for restart_time, then on from the settings saved to flash.
    void restart();
    Mode mode() const { return mode_; }
    bool needs_programming() const { return needs_programming_; }
    const Bootloader& bootloader() const { return bootloader_; }

private:
    void run(const std::vector<Request>& requests);
    void run(const std::vector<BootCommand>& commands);
    void answer(const Request& request);
    void reply(const std::string& what, const Bytes& bytes, HubIo::Micros delay);
    void put_on_line(const std::string& what, const Bytes& bytes);
    void enter_bootloader();
    void after_input();
    void trace(TraceEntry::Kind kind, const std::string& what, const Bytes& bytes = {});
    void later(HubIo::Micros delay, std::function<void()> action);

    HubModel& hub_;
    HubIo& io_;
    ResponderOptions options_;
    FaultInjector faults_;
    RequestDecoder requests_;
    BootDecoder boot_commands_;
    Bootloader bootloader_;
    Mode mode_;
    bool needs_programming_;
    unsigned input_generation_ = 0;  // bumps with every chunk received, for the quiet-line check
    std::size_t skipped_reported_ = 0;
    std::function<void(const TraceEntry&)> trace_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace talvern::sim

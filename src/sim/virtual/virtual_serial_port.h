#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/serial_port.h"
#include "sim/virtual/virtual_event_loop.h"

namespace talvern::sim {

// The far end of a virtual serial line, such as a simulated hub.
class SerialPeer {
public:
    virtual ~SerialPeer() = default;
    // Bytes the console wrote, handed over once they have crossed the line.
    virtual void on_bytes(const Bytes& bytes) = 0;
};

// An in-memory serial port in virtual time. Bytes take the time of 10 bits
// at 19200 baud to cross the line, in both directions.
class VirtualSerialPort : public SerialPort {
public:
    static constexpr VirtualEventLoop::Micros byteTime = 521;  // 10 bits at 19200 baud, rounded

    explicit VirtualSerialPort(VirtualEventLoop& loop) : loop_(loop) {}

    // Puts a device on port `number`; nullptr leaves the port without one.
    void attach(int number, SerialPeer* peer) { peers_[number] = peer; }
    // Makes opening port `number` fail with `error` and `reason`.
    void refuse_open(int number, int error, const std::string& reason) { refusals_[number] = {error, reason}; }
    // The device on the open port sends bytes to the console; they arrive
    // one byte time apart after any bytes still on the line.
    void send_to_console(const Bytes& bytes);
    // Every byte the console has written since the last call.
    Bytes take_written();
    // The port reports a communication event such as comEventOverrun.
    void raise_event(int event);

    void set_comm_port(int number) override { number_ = number; }
    int comm_port() const override { return number_; }
    std::string device_path(int number) const override { return "virtual:COM" + std::to_string(number); }
    void set_settings(const std::string& settings) override { settings_ = settings; }
    const std::string& settings() const { return settings_; }
    bool port_open() const override { return open_; }
    OpenResult open() override;
    void close() override;
    void set_input_mode(int) override {}
    void set_input_len(int len) override { input_len_ = len; }
    void set_rthreshold(int bytes) override;
    void set_sthreshold(int) override {}
    bool discard_input() override;
    // Drops the bytes still waiting to cross the line.
    bool discard_output() override;
    bool output(const Bytes& bytes) override;
    Bytes input() override;
    int comm_event() const override { return event_; }
    void set_on_comm(std::function<void()> handler) override { on_comm_ = std::move(handler); }
    int rthreshold() const { return rthreshold_; }
    int input_len() const { return input_len_; }

private:
    SerialPeer* peer(int number) const;
    void arrive(std::uint8_t byte, unsigned generation);
    void check_threshold();

    VirtualEventLoop& loop_;
    std::map<int, SerialPeer*> peers_;
    std::map<int, OpenResult> refusals_;
    int number_ = 1;
    std::string settings_;
    bool open_ = false;
    unsigned generation_ = 0;  // bumps on close: bytes of an earlier opening are lost
    // Writes of this opening still crossing the line: an output discard drops
    // them; a close lets them drain.
    std::vector<std::shared_ptr<bool>> in_flight_;
    int input_len_ = 0;
    int rthreshold_ = 0;
    bool signalled_ = false;
    std::deque<std::uint8_t> inbox_;
    Bytes written_;
    VirtualEventLoop::Micros line_to_console_free_ = 0;
    VirtualEventLoop::Micros line_to_peer_free_ = 0;
    int event_ = 0;
    std::function<void()> on_comm_;
};

}  // namespace talvern::sim

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvern {

using Bytes = std::vector<std::uint8_t>;

// Communication events reported by the serial port.
enum CommEvent : int {
    comEvSend = 1,
    comEvReceive = 2,
    comEvCTS = 3,
    comEvDSR = 4,
    comEvCD = 5,
    comEvRing = 6,
    comEvEOF = 7,
    comEventBreak = 1001,
    comEventFrame = 1004,
    comEventOverrun = 1006,
    comEventRxOver = 1008,
    comEventRxParity = 1009,
    comEventTxFull = 1010,
    comEventDCB = 1011,
};

// Error numbers of a failed open.
enum PortError : int {
    portOk = 0,
    portInvalid = 8002,
    portAlreadyOpen = 8005,
    portNotFound = 8012,
    portOpenFailed = 8015,
};

struct OpenResult {
    int error = portOk;
    std::string reason;  // the system's own words, for the operator
    bool ok() const { return error == portOk; }
};

// The console's one serial port. Ports are numbered 1 to 16; how a number
// maps to a device is the implementation's business (`device_path`).
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void set_comm_port(int number) = 0;
    virtual int comm_port() const = 0;
    virtual std::string device_path(int number) const = 0;
    virtual void set_settings(const std::string& settings) = 0;  // "19200,N,8,1"

    virtual bool port_open() const = 0;
    virtual OpenResult open() = 0;
    virtual void close() = 0;

    virtual void set_input_mode(int mode) = 0;  // 1: binary
    virtual void set_input_len(int len) = 0;    // 0: everything buffered
    virtual void set_rthreshold(int bytes) = 0;
    virtual void set_sthreshold(int bytes) = 0;
    // Buffer discards and output fail (return false) while the port is closed.
    virtual bool discard_input() = 0;   // InBufferCount = 0
    virtual bool discard_output() = 0;  // OutBufferCount = 0

    virtual bool output(const Bytes& bytes) = 0;
    virtual Bytes input() = 0;
    virtual int comm_event() const = 0;

    // Raised on the loop's thread for every communication event.
    virtual void set_on_comm(std::function<void()> handler) = 0;
};

}  // namespace talvern

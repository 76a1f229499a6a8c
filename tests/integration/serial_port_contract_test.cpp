/*
 * Runs one set of typed tests against both SerialPort implementations, so the real port and the
 * simulated one are held to the same receive, send, discard and closed-port behaviour. QtLine
 * drives QtSerialPort through a pseudo-terminal whose slave is reached by a symlink named in
 * IPset.INI, using real time. VirtualLine attaches itself as the COM1 peer of a VirtualSerialPort
 * and runs a virtual event loop. Both offer the same port, send, settle, wait_until and
 * take_received calls, and the fixture uses only those. The fixture records each comm_event into
 * events, and each test opens COM1 before it feeds bytes from the far end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/state/link_constants.h"
#include "integration/pty_master.h"
#include "integration/qt_app.h"
#include "qt/qt_serial_port.h"
#include "sim/virtual/virtual_serial_port.h"

// The serial port the console runs on and the one its tests run on keep the
// same behaviour: the same cases, each on both.
namespace talvern {
namespace {

// QtSerialPort as COM1, mapped by the settings file to a pseudo-terminal
// whose master plays the far end; time is real.
class QtLine {
public:
    // The temporary folder has to exist before the symlink and settings file go into it. COM1 is
    // mapped to the symlink, not to the slave path itself.
    QtLine() {
        testing::ensure_qt_app();
        std::filesystem::create_directories(folder_);
        const std::filesystem::path link = folder_ / "hub-line";
        std::filesystem::create_symlink(pty_.slave_path(), link);
        std::ofstream(folder_ / "IPset.INI") << "[Serial]\r\nCOM1=" << link.string() << "\r\n";
    }
    // The port is closed before its folder, with the symlink and settings, is removed.
    ~QtLine() {
        port_.close();
        std::filesystem::remove_all(folder_);
    }
    SerialPort& port() { return port_; }
    void send(const Bytes& bytes) { pty_.write(bytes); }
    void settle(int ms) { testing::pump_for(ms); }
    // Waits up to 1000 ms of real time, pumping Qt events meanwhile.
    bool wait_until(const std::function<bool()>& done) { return testing::pump_until(done, 1000); }
    Bytes take_received() { return pty_.read(); }

private:
    // The process id keeps concurrent test runs out of each other's folders. folder_ is declared
    // before port_ because port_ is built from it.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("talvern-contract-" + std::to_string(::getpid()));
    testing::PtyMaster pty_;
    qt::QtSerialPort port_{folder_.string()};
};

// VirtualSerialPort with a recording device on COM1; time is virtual.
class VirtualLine : private sim::SerialPeer {
public:
    // Registers this object as the device on COM1, so the port's output arrives in on_bytes.
    VirtualLine() { port_.attach(1, this); }
    SerialPort& port() { return port_; }
    void send(const Bytes& bytes) { port_.send_to_console(bytes); }
    void settle(int ms) { loop_.run_for(ms * 1000); }
    // settle multiplies by 1000, so this limit of 1'000'000 matches the Qt line's 1000 ms.
    bool wait_until(const std::function<bool()>& done) { return loop_.run_until(done, 1'000'000); }
    // The swap empties received_, so each call returns only the bytes that arrived since the
    // previous call.
    Bytes take_received() {
        Bytes out;
        out.swap(received_);
        return out;
    }

private:
    void on_bytes(const Bytes& bytes) override { received_.insert(received_.end(), bytes.begin(), bytes.end()); }

    sim::VirtualEventLoop loop_;
    sim::VirtualSerialPort port_{loop_};
    Bytes received_;
};

template <class Line>
class SerialPortContract : public ::testing::Test {
protected:
    SerialPortContract() {
        // Each time the port fires, the event code it reports is appended to events.
        port.set_on_comm([this] { events.push_back(port.comm_event()); });
    }
    void open_com1() {
        port.set_comm_port(1);
        port.set_settings(hubLineSettings);
        ASSERT_TRUE(port.open().ok());
    }

    Line line;
    // Bound from line, which is declared first and so is already constructed.
    SerialPort& port = line.port();
    std::vector<int> events;
};

using Lines = ::testing::Types<QtLine, VirtualLine>;
class LineNames {
public:
    template <class Line>
    static std::string GetName(int) {
        // Gives the two instantiations the suffixes Qt and Virtual in the test names.
        return std::is_same_v<Line, QtLine> ? "Qt" : "Virtual";
    }
};
TYPED_TEST_SUITE(SerialPortContract, Lines, LineNames);

// With a threshold of 5, three bytes stay silent. Three more bytes reach six, which fires exactly
// one receive event, and input then drains all six.
TYPED_TEST(SerialPortContract, DataReceivedFiresOnceWhenTheThresholdIsBuffered) {
    this->open_com1();
    this->port.set_rthreshold(5);
    this->line.send({1, 2, 3});
    this->line.settle(50);
    EXPECT_TRUE(this->events.empty());
    this->line.send({4, 5, 6});
    ASSERT_TRUE(this->line.wait_until([this] { return !this->events.empty(); }));
    // Extra time is given after the first event so that a second, unwanted firing would be seen.
    this->line.settle(20);
    EXPECT_EQ(this->events, std::vector<int>{comEvReceive});
    EXPECT_EQ(this->port.input(), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(this->port.input().empty());
}

// Four bytes are already waiting when the threshold becomes 4, and that alone must fire. An input
// length of 3 splits the four bytes into reads of 3 and 1.
TYPED_TEST(SerialPortContract, ThresholdMetByBytesAlreadyBufferedFiresAndInputLengthCapsEachRead) {
    this->open_com1();
    this->line.send({9, 8, 7, 6});
    this->line.settle(50);
    EXPECT_TRUE(this->events.empty()) << "no threshold, no event";
    this->port.set_rthreshold(4);
    ASSERT_TRUE(this->line.wait_until([this] { return !this->events.empty(); }));
    this->port.set_input_len(3);
    EXPECT_EQ(this->port.input(), (Bytes{9, 8, 7}));
    EXPECT_EQ(this->port.input(), (Bytes{6}));
    this->port.set_input_len(0);
    this->line.send({5, 4, 3, 2});
    // The second event comes from the new bytes meeting the same threshold of 4.
    ASSERT_TRUE(this->line.wait_until([this] { return this->events.size() == 2; }));
    EXPECT_EQ(this->port.input(), (Bytes{5, 4, 3, 2})) << "input length 0 reads everything";
}

// Input returns whatever is buffered even when the threshold of 27 is never reached and no event
// fires.
TYPED_TEST(SerialPortContract, InputTakesBytesShortOfTheThreshold) {
    this->open_com1();
    this->port.set_rthreshold(27);
    this->line.send({0x00, 0x18, 0x23});
    this->line.settle(50);
    EXPECT_TRUE(this->events.empty());
    EXPECT_EQ(this->port.input(), (Bytes{0x00, 0x18, 0x23})) << "a probe reads a reply shorter than awaited";
    this->line.send({0x04});
    this->line.settle(50);
    EXPECT_EQ(this->port.input(), (Bytes{0x04}));
}

TYPED_TEST(SerialPortContract, OutputReachesTheFarEndWholeAndInOrder) {
    this->open_com1();
    EXPECT_TRUE(this->port.output({0x04, 0x00, 0x04}));
    Bytes seen;
    // The far end may receive the bytes across several reads, so they are gathered until all three
    // are there.
    ASSERT_TRUE(this->line.wait_until([&] {
        const Bytes more = this->line.take_received();
        seen.insert(seen.end(), more.begin(), more.end());
        return seen.size() >= 3;
    }));
    EXPECT_EQ(seen, (Bytes{0x04, 0x00, 0x04}));
}

TYPED_TEST(SerialPortContract, DiscardDropsWhatWasReceived) {
    this->open_com1();
    this->line.send({1, 2, 3, 4});
    this->line.settle(50);
    // Once both buffers are discarded, a threshold of 1 fires nothing, which shows the receive
    // buffer is empty.
    EXPECT_TRUE(this->port.discard_input());
    EXPECT_TRUE(this->port.discard_output());
    EXPECT_TRUE(this->port.input().empty());
    this->port.set_rthreshold(1);
    this->line.settle(20);
    EXPECT_TRUE(this->events.empty());
}

// Before open and after close alike, the operations return false and input returns empty.
TYPED_TEST(SerialPortContract, ClosedPortRefusesWork) {
    EXPECT_FALSE(this->port.discard_input());
    EXPECT_FALSE(this->port.discard_output());
    EXPECT_FALSE(this->port.output({1}));
    EXPECT_TRUE(this->port.input().empty());
    this->open_com1();
    this->port.close();
    EXPECT_FALSE(this->port.port_open());
    EXPECT_FALSE(this->port.output({1}));
}

}  // namespace
}  // namespace talvern

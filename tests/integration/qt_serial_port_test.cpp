#include "qt/qt_serial_port.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <filesystem>
#include <fstream>

#include "integration/pty_master.h"
#include "integration/qt_app.h"

namespace talvern {
namespace {

using testing::ensure_qt_app;
using testing::pump_until;

// A program folder whose IPset.INI maps COM1 to a link to a pseudo-terminal.
// What every serial port does is in serial_port_contract_test.cpp; these
// cases are the Qt port's own.
class QtSerialPortTest : public ::testing::Test {
protected:
    QtSerialPortTest() {
        std::filesystem::create_directories(folder);
        link = folder / "hub-line";
        std::filesystem::remove(link);
        std::filesystem::create_symlink(pty.slave_path(), link);
        std::ofstream(folder / "IPset.INI")
            << "[Serial]\r\nCOM1=" << link.string() << "\r\nCOM2=" << (folder / "none").string() << "\r\n";
        port.set_on_comm([this] { events.push_back(port.comm_event()); });
    }
    ~QtSerialPortTest() override {
        port.close();
        std::filesystem::remove_all(folder);
    }
    void open_com1() {
        port.set_comm_port(1);
        port.set_settings(hubLineSettings);
        ASSERT_TRUE(port.open().ok());
    }

    bool qt_ready = (ensure_qt_app(), true);
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("talvern-qsp-" + std::to_string(::getpid()));
    std::filesystem::path link;
    testing::PtyMaster pty;
    qt::QtSerialPort port{folder.string()};
    std::vector<int> events;
};

TEST_F(QtSerialPortTest, PortNumbersMapThroughTheSettingsFile) {
    EXPECT_EQ(port.device_path(1), link.string());
    EXPECT_EQ(port.device_path(2), (folder / "none").string());
}

TEST_F(QtSerialPortTest, TheOpenPortNamesTheDeviceItIsOnWhileTheFileIsEdited) {
    open_com1();
    std::ofstream(folder / "IPset.INI") << "[Serial]\r\nCOM1=" << (folder / "other").string() << "\r\n";
    EXPECT_EQ(port.device_path(1), link.string());
    port.close();
    EXPECT_EQ(port.device_path(1), (folder / "other").string());
}

TEST_F(QtSerialPortTest, OpenFailuresCarryANumberAndTheSystemsReason) {
    port.set_comm_port(2);
    const OpenResult missing = port.open();
    EXPECT_EQ(missing.error, portNotFound);
    EXPECT_FALSE(missing.reason.empty());
    EXPECT_FALSE(port.port_open());

    port.set_comm_port(17);
    EXPECT_EQ(port.open().error, portInvalid);

    port.set_comm_port(1);
    port.set_settings("19200,Q,8,1");
    EXPECT_EQ(port.open().error, portInvalid);

    open_com1();
    EXPECT_EQ(port.open().error, portAlreadyOpen);
}

TEST_F(QtSerialPortTest, LostPeerClosesThePortOnItsFirstError) {
    open_com1();
    port.set_rthreshold(1);
    pty.close();
    ASSERT_TRUE(pump_until([this] { return !port.port_open(); }, 1000));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(port.output({1}));
}

// After a request the port leaves the line unwatched for most of the
// reply's wire time (25 of a 27-byte reply's characters at 19200 baud, 13 ms):
// a reply and a 15-byte telemetry frame that come meanwhile are read whole
// and in order once it ends, and the port watches the line for the next one.
TEST_F(QtSerialPortTest, WhatArrivesWhileThePortIsQuietAfterARequestIsReadWhenItEnds) {
    open_com1();
    const Bytes reply(27, 0x62);
    const Bytes telemetry(15, 0x7e);
    port.set_rthreshold(27);
    QElapsedTimer since_request;
    since_request.start();
    ASSERT_TRUE(port.output({0x62, 0x01}));
    pty.write(reply);
    pty.write(telemetry);
    ASSERT_TRUE(pump_until([this] { return !events.empty(); }, 1000));
    EXPECT_GE(since_request.elapsed(), 13);
    EXPECT_EQ(events, std::vector<int>{comEvReceive});
    Bytes both = reply;
    both.insert(both.end(), telemetry.begin(), telemetry.end());
    EXPECT_EQ(port.input(), both);
    EXPECT_EQ(pty.read(), (Bytes{0x62, 0x01}));

    events.clear();
    port.set_rthreshold(3);
    pty.write({1, 2, 3});
    ASSERT_TRUE(pump_until([this] { return !events.empty(); }, 1000));
    EXPECT_EQ(port.input(), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace talvern

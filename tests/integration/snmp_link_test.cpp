/*
 * Checks the console's SNMP link end to end against a simulated hub agent. The first test builds a
 * temporary program folder with MIB files and an IPset.INI naming the agent's port, switches two
 * hub ports off over SNMP, and then wires a full console to a NetSnmpManager. It checks the polled
 * values and queues a description write and a port enable, then confirms the results by reading
 * the hub's own serial line. The second test starts the built talvern-gui as a child process with
 * offscreen Qt. It reads the agent's trace file to check the order of SNMP gets across a system
 * pass and two port passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/app/startup.h"
#include "core/link/link_shortcut.h"
#include "integration/real_time_console.h"
#include "netsnmp/netsnmp_manager.h"
#include "netsnmp/netsnmp_mib_store.h"
#include "sim/program/trace_line.h"
#include "snmp/hubsim_agent.h"
#include "support/bin_dir.h"
#include "support/serial_line.h"
#include "support/wired_console.h"

namespace talvern {
namespace {

using testing::bin_dir;

constexpr const char* mibFiles[] = {"SNMPv1-SMI.mib", "mib_ii.mib", "traps.mib", "talvern.mib"};

// A program folder with the MIB files and an IPset.INI that names the agent's port.
std::filesystem::path snmp_program_folder(const std::string& tag, int agent_port) {
    // The process id makes the folder name unique to this run.
    const auto folder = std::filesystem::temp_directory_path() / ("talvern-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* mib : mibFiles) std::filesystem::copy_file(bin_dir() / mib, folder / mib);
    // The file uses CRLF line ends and gives read and set communities along with the agent's port.
    std::ofstream(folder / "IPset.INI") << "[Community]\r\nRead=public\r\nSet=private\r\n[SNMP]\r\nPort=" << agent_port
                                        << "\r\n";
    return folder;
}

// Appends the 16-bit sum of the frame's bytes, high byte first. For {0x05, 4} the sum is 9, so
// 0x00 and 0x09 are appended. A sum above 0xFFFF keeps only its low 16 bits.
Bytes with_checksum(Bytes frame) {
    unsigned sum = 0;
    for (const std::uint8_t byte : frame) sum += byte;
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return frame;
}

// The hub's Port Read reply for port index `p`, on its serial line.
Bytes serial_port_read(testing::SerialLine& line, std::uint8_t p) {
    // The index is counted from 0, and the reply is awaited as 27 bytes.
    return line.exchange(with_checksum({0x05, p}), 27);
}

TEST(SnmpLink, NetSnmpManagerPollsAndWritesTheSimulatedHub) {
    testing::HubsimAgent hub({"--devices", "3:3:6500"}, true);
    const auto folder = snmp_program_folder("snmp-link", hub.port());
    {
        // Ports 5 and 6 start switched off, so that the console has a port to enable.
        NetSnmpManager setup(bin_dir().string(), hub.port());
        setup.open();
        setup.set_agent(hub.address());
        // Each set writes the value 1 to the port's entry in the table, addressed by port number 5
        // or 6 at the end of the OID.
        for (const char* port : {"5", "6"}) {
            SnmpRequest off;
            off.community = "private";
            off.request_type = snmpSet;
            off.identifier = std::string("1.3.6.1.4.1.32473.1.1.2.1.2.") + port;
            off.value = "1";
            ASSERT_TRUE(setup.send(off).ok);
            ASSERT_EQ(off.error_status, 0);
        }
    }
    testing::ensure_qt_app();
    qt::QtEventLoop loop;
    qt::QtSerialPort serial(folder.string());
    NetSnmpMibStore mibs(folder.string());
    // Made for the standard port: the agent's port comes from IPset.INI when the link starts.
    NetSnmpManager snmp(folder.string(), SnmpEndpoint::standardPort, &loop);
    testing::HandsOffOperator host(loop);
    IniProfile profile;
    testing::NoWindows windows;
    testing::NoSnmp no_scanner;
    testing::WiredConsole console(
        Platform{loop, serial, snmp, no_scanner, mibs, host, profile, windows, folder.string()});
    const MainForm& form = console.main;
    link_agent_when_dialog_first_shown(console, hub.address());
    load_main_window(console);
    // The streamed message is evaluated only when the assertion fails, which is when messages is
    // not empty.
    ASSERT_TRUE(host.messages.empty()) << host.messages.front();

    // The placeholder caption on port 24 changes only after the system pass and a full port pass
    // have been made.
    ASSERT_TRUE(testing::pump_until([&] { return form.PORT_STATUS[23].caption() != "(status)"; }, 10'000))
        << "a system pass, then a port pass";
    EXPECT_EQ(form.SOFTWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.System_Name.text(), "KRV824U   ");
    EXPECT_EQ(console.state.system_port_count, 24);
    EXPECT_EQ(form.PORT_POWER[2].caption(), "6500");
    EXPECT_EQ(form.PORT_VOLTAGE[2].caption(), "48");
    EXPECT_EQ(form.Shape1[2].colour(), colourGreen);
    EXPECT_FALSE(form.PORT_SYS_MGMNT_2[4].checked());
    EXPECT_EQ(form.Shape1[4].colour(), colourRed);
    EXPECT_EQ(console.state.supervision.snmp_failures(), 0);

    // Index 6 is port 7. The same port is read back over serial further down.
    console.main.Port_Description[6].set_text("Desk");
    console.state.snmp.queue_description(6);
    ASSERT_TRUE(testing::pump_until([&] { return !console.state.snmp.action_pending(); }, 10'000));

    // Only port 5's box is checked. Port 6 stays unchecked, so the batch must leave it off.
    console.main.PORT_SYS_MGMNT_2[4].set_value(vbChecked);
    console.main.TX_PRT_CTRL.click();
    EXPECT_EQ(console.state.snmp.action(), SnmpAction::port_enables);
    EXPECT_TRUE(console.process_form.visible());
    ASSERT_TRUE(testing::pump_until([&] { return !console.process_form.visible(); }, 15'000))
        << "the batch ends once port 5 reads enabled";
    EXPECT_FALSE(console.state.snmp.batch_active());

    testing::SerialLine line(hub.serial_link());
    // Index 4 is port 5. Bit 0 of byte 3 of the reply carries the enable state that the checks
    // below read.
    const Bytes port5 = serial_port_read(line, 4);
    ASSERT_EQ(port5.size(), 27U);
    EXPECT_EQ(port5[3] & 1, 1) << "port 5 enabled";
    EXPECT_EQ(serial_port_read(line, 5)[3] & 1, 0) << "port 6 left off, as its box says";
    const Bytes port7 = serial_port_read(line, 6);
    ASSERT_EQ(port7.size(), 27U);
    // Bytes 15 to 24 hold the port description, padded with spaces to 10 characters.
    EXPECT_EQ(std::string(port7.begin() + 15, port7.begin() + 25), "Desk      ");
    console.end_program();
    std::filesystem::remove_all(folder);
}

TEST(SnmpLink, TalvernGuiLinksToTheAgentAtStartAndPolls) {
    std::string trace_folder = (std::filesystem::temp_directory_path() / "snmp-trace-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so trace_folder then names the
    // created folder.
    ASSERT_NE(::mkdtemp(trace_folder.data()), nullptr);
    const std::filesystem::path trace = std::filesystem::path(trace_folder) / "trace.txt";
    testing::HubsimAgent hub({"--trace", trace.string()});
    const auto folder = snmp_program_folder("snmp-gui", hub.port());
    // The program folder is the executable's folder: a copy beside our IPset.INI.
    std::filesystem::copy_file(bin_dir() / "talvern-gui", folder / "talvern-gui");
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    // The runtime folder is given owner-only rights, as expected of an XDG_RUNTIME_DIR.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    auto gets = [&] {
        std::vector<std::string> out;
        for (const sim::TraceEntry& entry : sim::read_trace(trace))
            if (entry.what.rfind("SNMP get ", 0) == 0) out.push_back(entry.what.substr(9));
        return out;
    };
    {
        testing::ChildProcess console(folder / "talvern-gui", {"--link", hub.address()},
                                      {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string()});
        // Polls every 50 ms for up to 15 s until 536 gets are traced: 8 for the system pass plus 2
        // port passes of 24 ports with 11 reads each.
        for (int waited = 0; waited < 15'000 && gets().size() < 8 + 2 * 24 * 11; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(console.running());
    }
    const std::vector<std::string> seen = gets();
    ASSERT_GE(seen.size(), 8U + 2 * 24 * 11) << "a system pass and two port passes";
    const std::vector<std::string> system{"poeSystemControlBothPower.0", "poeSystemControlACPower.0",
                                          "poeSystemControlDCPower.0",   "poeSystemConsumptionPower.0",
                                          "poeSystemFirmwareVersion.0",  "poeSystemHWVersion.0",
                                          "poeSystemNumberOfChannel.0",  "poeSystemDescription.0"};
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 8), system);
    const std::vector<std::string> port1{"poePortPowerEnable.1",
                                         "poePortPowerClassifications.1",
                                         "poePortPowerDetectionControl.1",
                                         "poePortPowerPriority.1",
                                         "poePortControlMaxPower.1",
                                         "poePortPower.1",
                                         "poePortVoltage.1",
                                         "poePortCurrent.1",
                                         "poePortDetectionStatus.1",
                                         "poePortDescription.1",
                                         "poePortResistance.1"};
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 8, seen.begin() + 19), port1);
    // Index 271 is the last read of the first port pass, and index 272 starts the second pass.
    EXPECT_EQ(seen[8 + 24 * 11 - 1], "poePortResistance.24");
    EXPECT_EQ(seen[8 + 24 * 11], "poePortPowerEnable.1") << "port passes follow one another";
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(trace_folder);
}

}  // namespace
}  // namespace talvern

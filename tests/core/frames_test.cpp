/*
 * Checks the bytes that the frame builders write to a virtual serial port, and the link state they
 * leave behind. Each test fills form values on a console, builds one or more frames and drains the
 * written bytes with sent() to compare them with fixed sequences. Within one test the link is
 * released between builds. A build that finds the link held writes nothing and leaves its request
 * pending, so without the release the second frame would never appear. The last test checks
 * parse_word on its own.
 */
#include "core/serial/frames.h"

#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/serial/serial_link_writer.h"
#include "core/telemetry/window_settings.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

// A console on the serial link with the port open and nothing in flight.
class FramesTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // Both the serial link mode and an open port are needed before any builder writes, so every
    // test starts from that state.
    FramesTest() {
        console.state.link_mode = LinkType::serial;
        rig.serial.open();
    }
    // Taking the written bytes empties the port's record, so each call returns only what was
    // written since the previous call.
    Bytes sent() { return rig.serial.take_written(); }
};

// Gives head, then ten spaces for an empty name field, then tail. This is the layout the system
// and port write frames are compared against.
Bytes with_blanks(Bytes head, Bytes tail) {
    head.insert(head.end(), 10, 0x20);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST_F(FramesTest, ReadRequestsHaveFixedBytes) {
    build_system_read(console);
    EXPECT_EQ(sent(), (Bytes{0x04, 0x00, 0x04}));

    SerialLinkWriter(console.state.serial_link).release();
    // The port index shows up as the second byte of the frame: 23 is 0x17.
    SerialLinkWriter(console.state.serial_link).set_port_read_index(23);
    build_port_read(console);
    EXPECT_EQ(sent(), (Bytes{0x05, 0x17, 0x00, 0x1C}));

    SerialLinkWriter(console.state.serial_link).release();
    SerialLinkWriter(console.state.serial_link).set_port_read_index(0);
    build_port_debug_read(console);
    EXPECT_EQ(sent(), (Bytes{0x08, 0x00, 0x00, 0x08}));
    // After a debug read the received side awaits 16, against 4 after a system write.
    EXPECT_EQ(console.state.serial_link.received().awaited(), 16);
}

TEST_F(FramesTest, SystemWriteWithEverythingClear) {
    // Checking and then unchecking both boxes shows that a box cleared after being set leaves
    // every flag byte at zero.
    console.main.CALIBRATE.set_value(vbChecked);
    console.main.CALIBRATE_CURRENT.set_value(vbChecked);
    console.main.CALIBRATE.set_value(vbUnchecked);
    console.main.CALIBRATE_CURRENT.set_value(vbUnchecked);
    build_system_write(console);
    EXPECT_EQ(sent(), with_blanks({0x02, 0x03, 0, 0, 0, 0, 0, 0}, {0x01, 0x45}));
    EXPECT_EQ(console.state.serial_link.received().awaited(), 4);
}

TEST_F(FramesTest, SystemWriteRequestsCalibrationOnce) {
    console.main.CALIBRATE.set_value(vbChecked);
    console.main.POWER_LIMIT_WITH_BOTH_SUPPLIES.set_text("40000");
    console.main.System_Name.set_text("Hub-7");
    build_system_write(console);
    const Bytes frame = sent();
    // Twenty bytes: eight of head, ten of name, two of tail.
    ASSERT_EQ(frame.size(), 20U);
    EXPECT_EQ(frame[1], 0x07);
    EXPECT_EQ(frame[2], 0x9C);  // 40000 goes back as the hub sent it
    // 40000 is 0x9C40, so the high byte comes first, at index 2.
    EXPECT_EQ(frame[3], 0x40);
    // The name fills indexes 8 to 17, padded with spaces to ten characters.
    EXPECT_EQ(std::string(frame.begin() + 8, frame.begin() + 18), "Hub-7     ");
    // The build clears the box, so calibration is asked for in this one frame only.
    EXPECT_FALSE(console.main.CALIBRATE.checked());
}

TEST_F(FramesTest, ResetReplacesSystemWriteAndForgetsLoadedSettings) {
    SerialLinkWriter(console.state.serial_link).ask_reset();
    // Every entry is set to 1 first, so the zero checks below show that the reset cleared the
    // first and last entries.
    console.state.port_settings_loaded.fill(1);
    build_system_write(console);
    EXPECT_EQ(sent(), (Bytes{0x01, 0x52, 0x45, 0x53, 0x45, 0x54, 0x01, 0x84}));
    EXPECT_FALSE(console.state.serial_link.reset_requested());
    EXPECT_EQ(console.state.port_settings_loaded[0], 0);
    EXPECT_EQ(console.state.port_settings_loaded[23], 0);
}

TEST_F(FramesTest, PortWriteForPortOne) {
    MainForm& form = console.main;
    form.PORT_SYS_MGMNT_3[0].set_list_index(2);
    form.PORT_SYS_MGMNT_2[0].set_value(vbChecked);
    form.PORT_PWR_LMT[0].set_text("15400");
    build_port_write(console);
    // The limit 15400 is 0x3C28, which appears at indexes 4 and 5.
    EXPECT_EQ(sent(), with_blanks({0x03, 0x00, 0x3F, 0xC1, 0x3C, 0x28, 0x07}, {0x02, 0xAE}));
}

TEST_F(FramesTest, BypassBitsFollowPowerManagement) {
    MainForm& form = console.main;
    form.PORT_PWR_LMT[0].set_text("0");
    form.BYPASS_CLASSIFICATION[0].set_value(vbChecked);
    form.BYPASS_POWERUP[0].set_value(vbChecked);
    form.BYPASS_DETECTION[0].set_value(vbChecked);
    build_port_write(console);
    // With power management on, the three bypass boxes give 0x17 at index 6.
    EXPECT_EQ(sent()[6], 0x17);

    // Without the release, this second build would only leave its request pending.
    SerialLinkWriter(console.state.serial_link).release();
    form.POWER_MANAGEMENT_OFF.set_value(vbChecked);
    build_port_write(console);
    // Turning power management off raises the same byte by 0x60.
    EXPECT_EQ(sent()[6], 0x77);
}

TEST_F(FramesTest, FlashWriteSelectors) {
    // Saving gives the selector 0x53 at index 1, and not saving gives 0x54.
    SerialLinkWriter(console.state.serial_link).set_flash_write_save(true);
    build_flash_write(console);
    EXPECT_EQ(sent(), (Bytes{0x09, 0x53, 0x00, 0x5C}));
    SerialLinkWriter(console.state.serial_link).release();
    SerialLinkWriter(console.state.serial_link).set_flash_write_save(false);
    build_flash_write(console);
    EXPECT_EQ(sent(), (Bytes{0x09, 0x54, 0x00, 0x5D}));
}

TEST_F(FramesTest, BusyLinkLeavesRequestPending) {
    // Holding the link makes both builds queue their requests instead of writing.
    SerialLinkWriter(console.state.serial_link).hold();
    build_port_read(console);
    build_system_write(console);
    EXPECT_TRUE(console.state.serial_link.pending(Request::port_read));
    EXPECT_TRUE(console.state.serial_link.pending(Request::system_write));
    EXPECT_TRUE(sent().empty());
}

TEST_F(FramesTest, TextThatIsNotANumberIsNotSent) {
    console.main.PORT_PWR_LMT[4].set_text("12a");
    SerialLinkWriter(console.state.serial_link).set_port_write_index(4);
    SerialLinkWriter(console.state.serial_link).ask(Request::port_write);
    build_port_write(console);
    // The rejected text sends nothing, frees the link, drops the request rather than leaving it to
    // retry, and keeps the box unchanged. One message names the port one-based, so index 4 is
    // "port 5".
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(console.state.serial_link.busy());
    EXPECT_FALSE(console.state.serial_link.pending(Request::port_write));
    EXPECT_EQ(console.main.PORT_PWR_LMT[4].text(), "12a");
    ASSERT_EQ(rig.host.messages().size(), 1U);
    EXPECT_NE(rig.host.messages()[0].text.find("port 5"), std::string::npos);
}

// Both signed and unsigned 16-bit readings are accepted, with negatives stored in two's
// complement, so -1 and 65535 both give 0xFFFF and -32768 gives 0x8000.
TEST(ParseWord, AcceptsTheRangeOfBothReadings) {
    EXPECT_EQ(parse_word("0"), 0);
    EXPECT_EQ(parse_word("-1"), 0xFFFF);
    EXPECT_EQ(parse_word("-32768"), 0x8000);
    EXPECT_EQ(parse_word("65535"), 0xFFFF);
    // These are rejected: an empty text, letters, the first values just past each end of the
    // range, a trailing space and a lone sign.
    for (const char* bad : {"", "abc", "65536", "-32769", "1 ", "+"}) EXPECT_FALSE(parse_word(bad)) << bad;
}

}  // namespace
}  // namespace talvern

/*
 * Feeds hand-built hub replies straight into show_system_read, show_port_read and
 * show_port_debug_read, with no link, and checks the captions, checkboxes and LinkState fields
 * they set. Three canned replies serve as bases; with() overwrites one byte and head() truncates,
 * so each test varies one field. Telemetry captions follow every valid reply. Settings load only
 * when LinkState asks for them: settings_reload_pending for the system reply, and a cleared
 * port_settings_loaded entry for a port. Short buffers and port indices out of range are logged
 * and change nothing on the form.
 */
#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/serial/reply_readings.h"
#include "sim/virtual/virtual_platform.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

// Combines the gtest fixture with VirtualConsole, which supplies console; state and form are
// references into it.
class TelemetryTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // A System Read reply: flags 0x50, limits 370 / 40000 / 185, 123.4 W,
    // status 3, firmware 0x23, PoE ID 0x13, 24 ports, name "Rack-A" and four blanks.
    static Bytes system_reply() {
        // Offsets: code 0x04 at 0, flags at 2, the three limits as big-endian pairs at 3, 5 and 7,
        // and power in tenths at 9 and 10 (0x04D2 = 1234 gives 123.4). Status is at 11, firmware
        // at 12, PoE ID at 13 and the port count at 14, followed by ten name bytes from 15 and two
        // closing bytes at 25 and 26.
        return {0x04, 0x00, 0x50, 0x01, 0x72, 0x9C, 0x40, 0x00, 0xB9, 0x04, 0xD2, 0x03, 0x23, 0x13,
                0x18, 'R',  'a',  'c',  'k',  '-',  'A',  ' ',  ' ',  ' ',  ' ',  0x05, 0xF2};
    }
    // A Port Read reply: settings 0xC1 (Low, enabled), limit 15400, 6250 mW,
    // 48.3 V, 129 mA, class 2 with every bypass bit, mode 8, "Desk 12".
    static Bytes port_reply() {
        // Offsets: code 0x05, settings at 3, limit at 4-5 (0x3C28 = 15400), power at 6-7 (0x186A =
        // 6250), and voltage in tenths at 8-9 (0x01E3 = 483 gives 48.3). Current is at 10-11
        // (0x0081 = 129), the class and bypass byte at 12, the mode at 14 and ten name bytes from
        // 15.
        return {0x05, 0x00, 0x00, 0xC1, 0x3C, 0x28, 0x18, 0x6A, 0x01, 0xE3, 0x00, 0x81, 0xE8, 0x00,
                0x08, 'D',  'e',  's',  'k',  ' ',  '1',  '2',  ' ',  ' ',  ' ',  0x06, 0x6B};
    }
    // A Port Debug Read reply: discovery 12500 x 2 ohm, class current 10.5 mA.
    static Bytes debug_reply() {
        // Discovery is at 3-4 (0x30D4 = 12500, shown doubled) and class current in tenths at 11-12
        // (0x0069 = 105 gives 10.5); the reply is 16 bytes long.
        return {0x08, 0x00, 0x00, 0x30, 0xD4, 0, 0, 0, 0, 0, 0, 0x00, 0x69, 0x00, 0x01, 0x75};
    }

    void system(const Bytes& reply) { show_system_read(console, reply); }
    void port(int index, const Bytes& reply) { show_port_read(console, index, reply); }
    void debug(int index, const Bytes& reply) { show_port_debug_read(console, index, reply); }
    // Returns a copy with one byte replaced; at() throws for an offset past the end, so a wrong
    // offset fails the test.
    static Bytes with(Bytes reply, std::size_t at, std::uint8_t value) {
        reply.at(at) = value;
        return reply;
    }
    // Returns a copy cut to count bytes, for building short replies.
    static Bytes head(Bytes reply, std::size_t count) {
        reply.resize(count);
        return reply;
    }
    // Copies the debug log's items into strings so the log can be indexed.
    std::vector<std::string> log() const { return {form.DebugLog.items().begin(), form.DebugLog.items().end()}; }

    LinkState& state = console.state;
    MainForm& form = console.main;
};

TEST_F(TelemetryTest, SystemReplyShowsPowerStatusAndRevisions) {
    system(system_reply());
    EXPECT_EQ(form.BOX_PWR.caption(), "123.4");
    EXPECT_EQ(form.SYSTEM_STATUS.caption(), "3");
    // Both versions read "2.3" but come from different bytes, firmware 0x23 and PoE ID 0x13, which
    // are decoded differently as the next test shows.
    EXPECT_EQ(form.SOFTWARE_VERSION.caption(), "2.3");
    EXPECT_EQ(form.HARDWARE_VERSION.caption(), "2.3");
}

TEST_F(TelemetryTest, SystemNumbersAsTheWindowWritesThem) {
    struct Case {
        std::uint8_t power_high, power_low, status, firmware, hardware;
        const char *power, *status_text, *firmware_text, *hardware_text;
    };
    // Power is the 16-bit value in tenths with a trailing ".0" dropped: 0x04CE = 1230 gives "123"
    // and 0xFFFF gives "6553.5". Firmware is the high nibble plus the low nibble over ten: 0x1A
    // gives 1 + 1.0 = "2.0" and 0xF9 gives "15.9". The PoE ID splits at bit 3: 0xFF gives "31.7"
    // and 0x08 gives "1.0".
    for (const Case& c : {
             Case{0x04, 0xCE, 0, 0x1A, 0xFF, "123", "0", "2.0", "31.7"},
             Case{0x00, 0x00, 255, 0x00, 0x00, "0", "255", "0.0", "0.0"},
             Case{0xFF, 0xFF, 128, 0xF9, 0x07, "6553.5", "128", "15.9", "0.7"},
             Case{0x00, 0x01, 9, 0x10, 0x08, "0.1", "9", "1.0", "1.0"},
         }) {
        Bytes reply = system_reply();
        reply[9] = c.power_high;
        reply[10] = c.power_low;
        reply[11] = c.status;
        reply[12] = c.firmware;
        reply[13] = c.hardware;
        system(reply);
        EXPECT_EQ(form.BOX_PWR.caption(), c.power);
        EXPECT_EQ(form.SYSTEM_STATUS.caption(), c.status_text);
        EXPECT_EQ(form.SOFTWARE_VERSION.caption(), c.firmware_text);
        EXPECT_EQ(form.HARDWARE_VERSION.caption(), c.hardware_text);
    }
}

TEST_F(TelemetryTest, SystemSettingsLoadOnlyWhenAReloadIsPending) {
    // With no reload pending, the settings controls keep their blank start-up state even though
    // the reply carries settings.
    state.settings_reload_pending = false;
    system(system_reply());
    EXPECT_FALSE(form.POWER_MANAGEMENT_OFF.checked());
    EXPECT_EQ(form.POWER_LIMIT_WITH_SUPPLY_1.text(), "0");
    EXPECT_EQ(form.System_Name.text(), "");
    EXPECT_EQ(form.SYS_PORT_CNT.list_index(), -1);

    state.settings_reload_pending = true;
    // The same reply with the flag set fills the limits, the padded name and the port count, both
    // in the combo and in system_port_count.
    system(system_reply());
    EXPECT_EQ(form.POWER_LIMIT_WITH_BOTH_SUPPLIES.text(), "370");
    EXPECT_EQ(form.POWER_LIMIT_WITH_SUPPLY_1.text(), "40000");  // goes back to the hub as it came
    EXPECT_EQ(form.POWER_LIMIT_WITH_SUPPLY_2.text(), "185");
    EXPECT_EQ(form.System_Name.text(), "Rack-A    ");
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "24");
    EXPECT_EQ(state.system_port_count, 24);
}

TEST_F(TelemetryTest, KnockOffBitWinsOverThePowerManagementHandler) {
    int handler_runs = 0;
    form.POWER_MANAGEMENT_OFF.on_click = [this, &handler_runs] {
        ++handler_runs;
        form.PORT_KNOCKOFF_ENABLE.set_value(form.POWER_MANAGEMENT_OFF.checked() ? vbUnchecked : vbChecked);
    };
    state.settings_reload_pending = true;
    system(system_reply());  // bits 6 and 4 set
    // Setting Power Management Off from bit 6 fires the handler once, and the handler unchecks
    // knock-off; the reply's bit 4 is applied after that, so knock-off ends checked.
    EXPECT_EQ(handler_runs, 1);
    EXPECT_TRUE(form.POWER_MANAGEMENT_OFF.checked());
    EXPECT_TRUE(form.PORT_KNOCKOFF_ENABLE.checked());

    // Flags 0x40 keep bit 6 and clear bit 4.
    system(with(system_reply(), 2, 0x40));
    EXPECT_EQ(handler_runs, 1);  // unchanged value, no click
    EXPECT_FALSE(form.PORT_KNOCKOFF_ENABLE.checked());
}

TEST_F(TelemetryTest, PortCountEnablesThePortsItHas) {
    state.settings_reload_pending = true;
    auto editable = [this](std::size_t p) {
        return form.Command1[p].enabled() && form.PORT_SYS_MGMNT_2[p].enabled() && form.Port_Description[p].enabled();
    };
    auto disabled = [this](std::size_t p) {
        return !form.Command1[p].enabled() && !form.PORT_SYS_MGMNT_2[p].enabled() &&
               !form.Port_Description[p].enabled();
    };
    // Disabled beforehand to show that loading a count enables the combo again.
    form.SYS_PORT_CNT.set_enabled(false);
    // Count 8: ports 0 to 7 get working Edit buttons, enable boxes and descriptions; port 8 and
    // above are disabled.
    system(with(system_reply(), 14, 8));
    EXPECT_TRUE(form.SYS_PORT_CNT.enabled());
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "8");
    EXPECT_TRUE(editable(7));
    EXPECT_TRUE(disabled(8));
    EXPECT_TRUE(disabled(23));

    system(with(system_reply(), 14, 16));
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "16");
    EXPECT_TRUE(editable(8));
    EXPECT_TRUE(editable(15));
    EXPECT_TRUE(disabled(16));

    // The combo does not offer 32. system_port_count still takes it, but the ports enabled for 16
    // stay as they were.
    system(with(system_reply(), 14, 32));
    EXPECT_EQ(form.SYS_PORT_CNT.text(), "8");
    EXPECT_EQ(state.system_port_count, 32);
    EXPECT_TRUE(editable(15));
    EXPECT_TRUE(disabled(16));

    // 24 makes the last port editable again.
    system(with(system_reply(), 14, 24));
    EXPECT_TRUE(editable(23));
}

TEST_F(TelemetryTest, PortReplyShowsTelemetry) {
    port(4, port_reply());
    EXPECT_EQ(form.PORT_CURRENT[4].caption(), "129");
    EXPECT_EQ(form.PORT_VOLTAGE[4].caption(), "48.3");
    EXPECT_EQ(form.PORT_POWER[4].caption(), "6250");
    EXPECT_EQ(form.PORT_CLASS_2[4].caption(), "2: 7W");
    EXPECT_EQ(form.PORT_STATUS[4].caption(), "Sample(I)");
    EXPECT_EQ(form.PORT_STATUS[4].tooltip(), "Active sampling current");
    EXPECT_EQ(form.PORT_STATUS[4].fore_colour(), colourGreen);
    EXPECT_EQ(form.Shape1[4].colour(), colourGreen);
    // Settings 0xC1 give an enable state of 2.
    EXPECT_EQ(state.port_enable_state[4], 2);
    // Port 3 keeps its start-up caption, so only the indexed port changes.
    EXPECT_EQ(form.PORT_CURRENT[3].caption(), "(mA)");

    // Voltage 0x01E0 = 480 tenths shows as "48", and settings 0xC0 drop the enable state to 1.
    port(4, with(with(with(port_reply(), 8, 0x01), 9, 0xE0), 3, 0xC0));
    EXPECT_EQ(form.PORT_VOLTAGE[4].caption(), "48");
    EXPECT_EQ(state.port_enable_state[4], 1);
}

TEST_F(TelemetryTest, ClassCaptions) {
    // The class is bits 2 to 4 of byte 12: 0x0C gives 3, and 0x18 gives 6, which shows "Error"
    // just as 7 does. The bypass bits (0xE0) and bits 0 and 1 (0x03) leave the class at 0.
    const std::vector<std::pair<std::uint8_t, const char*>> cases{
        {0x00, "0: 15.4W"}, {0x04, "1: 4W"}, {0x08, "2: 7W"}, {0x0C, "3: 15.4W"}, {0x10, "4: 15.4W"},
        {0x14, "5: 15.4W"}, {0x18, "Error"}, {0x1C, "Error"}, {0xE0, "0: 15.4W"}, {0x03, "0: 15.4W"},
    };
    for (const auto& [byte, caption] : cases) {
        port(0, with(port_reply(), 12, byte));
        EXPECT_EQ(form.PORT_CLASS_2[0].caption(), caption) << int(byte);
    }
}

TEST_F(TelemetryTest, ModeCaptionsTooltipsAndLamps) {
    struct Case {
        std::uint8_t mode;
        const char *caption, *tooltip;
        Colour text, lamp;
    };
    // Mode byte 14 selects caption, tooltip, text colour and lamp colour: mode 0 gives a red lamp,
    // 1 to 5 a yellow one and 8 a green one, while 6, 7, 10 and 255 get the red error entry.
    for (const Case& c : {
             Case{0, "Off", "Port is reset or disabled", colourGreen, colourRed},
             Case{1, "Disc (R)", "Discovery (R)", colourGreen, colourYellow},
             Case{2, "Disc (C)", "Discovery (C)", colourGreen, colourYellow},
             Case{3, "Class", "Classification", colourGreen, colourYellow},
             Case{4, "RampUp", "Power up active port", colourGreen, colourYellow},
             Case{5, "RampDown", "Power down active port", colourGreen, colourYellow},
             Case{6, "ERROR", "Error decoding mode", colourRed, colourRed},
             Case{7, "ERROR", "Error decoding mode", colourRed, colourRed},
             Case{8, "Sample(I)", "Active sampling current", colourGreen, colourGreen},
             Case{10, "ERROR", "Error decoding mode", colourRed, colourRed},
             Case{255, "ERROR", "Error decoding mode", colourRed, colourRed},
         }) {
        port(2, with(port_reply(), 14, c.mode));
        EXPECT_EQ(form.PORT_STATUS[2].caption(), c.caption) << int(c.mode);
        EXPECT_EQ(form.PORT_STATUS[2].tooltip(), c.tooltip) << int(c.mode);
        EXPECT_EQ(form.PORT_STATUS[2].fore_colour(), c.text) << int(c.mode);
        EXPECT_EQ(form.Shape1[2].colour(), c.lamp) << int(c.mode);
    }
}

TEST_F(TelemetryTest, ModeNineLeavesTheStatusDisplay) {
    port(6, port_reply());
    // Unlike the other unknown modes, mode 9 leaves the previous reply's Sample(I) display as it
    // was.
    port(6, with(port_reply(), 14, 9));
    EXPECT_EQ(form.PORT_STATUS[6].caption(), "Sample(I)");
    EXPECT_EQ(form.Shape1[6].colour(), colourGreen);
}

TEST_F(TelemetryTest, PortSettingsLoadOncePerClearedFlag) {
    port(0, port_reply());
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[0].checked());
    EXPECT_FALSE(form.DETECT_LEGACY_1[0].checked());
    EXPECT_EQ(form.PORT_SYS_MGMNT_3[0].text(), "Low");
    EXPECT_EQ(form.PORT_PWR_LMT[0].text(), "15400");
    EXPECT_EQ(form.Port_Description[0].text(), "Desk 12   ");
    // Loading marks the port with 255, which blocks later settings loads until the entry is
    // cleared.
    EXPECT_EQ(state.port_settings_loaded[0], 255);

    // Settings 0x20, limit 0x1F40 = 8000, zero telemetry, mode 0 and the name "Other".
    const Bytes second{0x05, 0x00, 0x00, 0x20, 0x1F, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00,
                       0x00, 'O',  't',  'h',  'e',  'r',  ' ',  ' ',  ' ',  ' ',  ' ',  0x03, 0x46};
    port(0, second);
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[0].checked());
    EXPECT_EQ(form.Port_Description[0].text(), "Desk 12   ");
    EXPECT_EQ(form.PORT_POWER[0].caption(), "0");  // telemetry still follows every reply
    EXPECT_EQ(form.PORT_STATUS[0].caption(), "Off");

    // With the entry cleared the next reply loads: bit 0 of 0x20 is clear, so the port is
    // unchecked, legacy detection is checked and no list entry is selected.
    state.port_settings_loaded[0] = 0;
    port(0, second);
    EXPECT_FALSE(form.PORT_SYS_MGMNT_2[0].checked());
    EXPECT_TRUE(form.DETECT_LEGACY_1[0].checked());
    EXPECT_EQ(form.PORT_SYS_MGMNT_3[0].list_index(), -1);
    EXPECT_EQ(form.PORT_PWR_LMT[0].text(), "8000");
    EXPECT_EQ(form.Port_Description[0].text(), "Other     ");
}

TEST_F(TelemetryTest, BypassClassAndPowerUpLoadOnlyWithPowerManagementOff) {
    port(1, port_reply());  // byte 12 = 0xE8: all three bypass bits
    // With power management on, only the detection bypass loads; the classification and power-up
    // bypass boxes stay clear.
    EXPECT_TRUE(form.BYPASS_DETECTION[1].checked());
    EXPECT_FALSE(form.BYPASS_CLASSIFICATION[1].checked());
    EXPECT_FALSE(form.BYPASS_POWERUP[1].checked());

    // With Power Management Off checked, the same byte sets those two boxes as well.
    form.POWER_MANAGEMENT_OFF.set_value(vbChecked);
    port(2, port_reply());
    EXPECT_TRUE(form.BYPASS_CLASSIFICATION[2].checked());
    EXPECT_TRUE(form.BYPASS_POWERUP[2].checked());
}

TEST_F(TelemetryTest, FirstLoadUnchecksAllPortsThroughItsHandler) {
    // Stands in for the all-ports handler by setting every port's enable box to match the
    // all-ports box.
    form.sel_24_ports_enable.on_click = [this] {
        for (std::size_t p = 0; p < portCount; ++p)
            form.PORT_SYS_MGMNT_2[p].set_value(form.sel_24_ports_enable.checked() ? vbChecked : vbUnchecked);
    };
    form.sel_24_ports_enable.set_value(vbChecked);
    // The first settings load clears the all-ports box, whose handler unchecks every port, and
    // only then applies port 0's own enabled bit; so port 0 ends checked and port 1 unchecked.
    port(0, port_reply());
    EXPECT_FALSE(form.sel_24_ports_enable.checked());
    EXPECT_TRUE(form.PORT_SYS_MGMNT_2[0].checked());
    EXPECT_FALSE(form.PORT_SYS_MGMNT_2[1].checked());
}

TEST_F(TelemetryTest, DebugReplyShowsDiscoveryAndClassCurrent) {
    debug(9, debug_reply());
    EXPECT_EQ(form.PORT_DISC_R[9].caption(), "25000");
    EXPECT_EQ(form.PORT_CLASS_1[9].caption(), "10.5");
    // This reply does not write the capacitance field.
    EXPECT_EQ(form.PORT_DISC_C[9].caption(), "(uF)");

    // Zero discovery shows "0", and 100 tenths shows "10" with ".0" dropped.
    debug(9, with(with(with(debug_reply(), 3, 0), 4, 0), 12, 100));
    EXPECT_EQ(form.PORT_DISC_R[9].caption(), "0");
    EXPECT_EQ(form.PORT_CLASS_1[9].caption(), "10");

    // Both fields at 0xFFFF: 65535 doubled is 131070, and 65535 tenths is 6553.5.
    debug(9, with(with(with(with(debug_reply(), 3, 0xFF), 4, 0xFF), 11, 0xFF), 12, 0xFF));
    EXPECT_EQ(form.PORT_DISC_R[9].caption(), "131070");
    EXPECT_EQ(form.PORT_CLASS_1[9].caption(), "6553.5");
}

TEST_F(TelemetryTest, ShortBuffersAndBadPortIndicesAreLoggedAndLeftAlone) {
    state.settings_reload_pending = true;
    // Every call below is rejected: replies cut to 24, 24 and 13 bytes, port 24 (past the last
    // index, 23) and port -1.
    system(head(system_reply(), 24));
    port(0, head(port_reply(), 24));
    debug(0, head(debug_reply(), 13));
    port(24, port_reply());
    debug(-1, debug_reply());
    EXPECT_EQ(form.BOX_PWR.caption(), "Watts");
    EXPECT_EQ(form.System_Name.text(), "");
    EXPECT_EQ(form.PORT_STATUS[0].caption(), "(status)");
    EXPECT_EQ(form.PORT_DISC_R[0].caption(), "(ohm)");
    // Nothing is shown or marked as loaded, and each rejected call adds one log line.
    EXPECT_EQ(state.port_settings_loaded[0], 0);
    ASSERT_EQ(log().size(), 5U);
    EXPECT_NE(log()[0].find("Short reply dropped"), std::string::npos);

    // The SNMP cycle's buffers carry spare bytes after the fields.
    port(0, head(port_reply(), 29));
    // Bytes past the fields are ignored instead of causing the reply to be refused.
    EXPECT_EQ(form.PORT_STATUS[0].caption(), "Sample(I)");
}

}  // namespace
}  // namespace talvern

#include "core/protocol/frame_codec.h"

#include <gtest/gtest.h>

#include "core/protocol/frame_sum.h"
#include "core/protocol/request_codes.h"
#include "sim/device/hub_model.h"
#include "sim/serial/reply_encoder.h"
#include "sim/serial/write_requests.h"

namespace talvern {
namespace {

// Every request the console builds carries the sum of its bytes and is as
// long as the hub reads it: the code fixes the length.
TEST(FrameCodec, RequestsCheckAndHaveTheirCodesLength) {
    const struct {
        Bytes frame;
        std::size_t length;
    } cases[] = {
        {reset_frame(), 8},
        {flash_write_frame(true), 4},
        {system_write_frame({}, {}), 20},
        {port_write_frame(23, {}), 19},
        {system_read_frame(), 3},
        {port_read_frame(23), 4},
        {port_debug_read_frame(0), 4},
        {sw_download_frame(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int{c.frame.at(0)});
        EXPECT_EQ(c.frame.size(), c.length);
        EXPECT_TRUE(frame_sum_checks(c.frame, c.frame.size()));
    }
    EXPECT_EQ(flash_write_frame(false), (Bytes{0x09, 'T', 0x00, 0x5D}));
    EXPECT_EQ(port_read_frame(7), (Bytes{0x05, 0x07, 0x00, 0x0C}));
}

// The sum is sent in two bytes, so a frame summing past 65535 keeps the low
// 16 bits; the check compares the whole sum.
TEST(FrameCodec, TheSumWrapsAtSixteenBitsWhenWritten) {
    Bytes frame(259, 0xFF);
    frame.resize(261);
    put_frame_sum(frame, 259);
    EXPECT_EQ(frame[259], (259 * 255 >> 8) & 0xFF);
    EXPECT_EQ(frame[260], (259 * 255) & 0xFF);
    EXPECT_FALSE(frame_sum_checks(frame, frame.size()));
    EXPECT_TRUE(frame_sum_checks(reset_frame(), 8));
    EXPECT_FALSE(frame_sum_checks(Bytes{0x01}, 1));
}

// Settings written by the console come back unchanged in the hub's answer to
// the read: the console's frames and the simulated hub agree on every field.
// A calibration asked for alongside changes none of them.
TEST(FrameCodec, SystemSettingsComeBackFromTheHubAsWritten) {
    const struct {
        SystemSettings settings;
        Calibration calibration;
    } cases[] = {
        {{}, {}},
        {{true, true, true, 65535, 0x8000, 1, "ABCDEFGHIJ"}, {}},
        {{false, true, false, 370, 185, 185, "hub 7"}, {true, true}},
        {{true, false, true, 0, 0xFFFF, 0x0100, "          "}, {true, false}},
        {{false, false, true, 1, 2, 3, "x"}, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.name);
        sim::HubModel hub;
        hub.set_status_code(0x5A);
        sim::apply_system_write(hub, system_write_frame(c.settings, c.calibration));
        const SystemStatus status = system_status_from_reply(sim::encode_system_read(hub));
        SystemSettings expected = c.settings;
        expected.name.resize(10, ' ');
        EXPECT_EQ(status.settings, expected);
        EXPECT_EQ(status.total_power_dw, hub.total_power_dw());
        EXPECT_EQ(status.status_code, 0x5A);
        EXPECT_EQ(status.port_count, hub.port_count());
        EXPECT_EQ(status.firmware_revision, hub.firmware_revision());
        EXPECT_EQ(status.poe_id_revision, hub.poe_id_revision());
    }
}

TEST(FrameCodec, PortSettingsComeBackFromTheHubAsWritten) {
    const PortSettings cases[] = {
        {true, false, 3, 15400, false, false, false, "          "},
        {false, true, 1, 0xFFFF, true, true, true, "Camera-12A"},
        {true, true, 2, 0, true, false, true, "door      "},
        {false, false, 0, 1, false, true, false, "0123456789"},
    };
    for (const PortSettings& written : cases) {
        SCOPED_TRACE(written.description);
        sim::HubModel hub;
        ASSERT_TRUE(sim::apply_port_write(hub, port_write_frame(5, written)));
        EXPECT_EQ(port_status_from_reply(sim::encode_port_read(hub, 5)).settings, written);
    }
}

// A powered port's readings as the hub reports them.
TEST(FrameCodec, PortReadingsAreDecodedAsTheHubMeasuredThem) {
    sim::HubModel hub;
    hub.attach_device(3, {.pd_class = 2, .draw_mw = 6500, .voltage_dv = 483});
    hub.advance(60'000'000);
    const sim::PortReading& reading = hub.reading(3);
    ASSERT_GT(reading.power_mw, 0);
    const PortStatus status = port_status_from_reply(sim::encode_port_read(hub, 3));
    EXPECT_EQ(status.power_mw, reading.power_mw);
    EXPECT_EQ(status.voltage_dv, reading.voltage_dv);
    EXPECT_EQ(status.current_ma, reading.current_ma);
    EXPECT_EQ(status.detected_class, reading.detected_class);
    EXPECT_EQ(status.mode, static_cast<std::uint8_t>(reading.mode));
    const PortDebug debug = port_debug_from_reply(sim::encode_port_debug(hub, 3));
    EXPECT_EQ(debug.resistance_2ohm, reading.resistance_2ohm);
    EXPECT_EQ(debug.class_current_dma, reading.class_current_dma);
}

TEST(FrameCodec, TelemetrySaysWhetherTheHubNeedsProgramming) {
    const sim::HubModel hub;
    for (const bool needs : {false, true}) {
        const Bytes frame = sim::encode_telemetry(hub, needs);
        ASSERT_EQ(frame.size(), telemetryLength);
        EXPECT_EQ(status_telemetry_from_frame(frame).needs_programming, needs);
    }
}

}  // namespace
}  // namespace talvern

/*
 * Checks HubModel's simulated port life cycle on a virtual clock. A port steps through discovery,
 * classification and ramp-up to current sampling in 100 ms steps, and only a suitable attached
 * device ends up powered. Readings and power totals follow from each device's class and draw.
 * Settings such as enable, legacy detection, power limit and the bypasses take effect at once.
 * Saved settings, factory defaults and reset interact through flash, and time moves only forward
 * through advance or advance_to.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "sim/device/hub_model.h"

namespace talvern::sim {
namespace {

// One millisecond in the model's time units, so 100 * ms is one walk step.
constexpr std::int64_t ms = 1'000;

// Modes port 0 shows at each 100 ms step.
std::vector<PortMode> walk(HubModel& hub, int steps) {
    std::vector<PortMode> modes;
    for (int i = 0; i < steps; ++i) {
        // The mode is read before advancing, so the first entry is the state at time zero and 18
        // steps span 0 to 1700 ms.
        modes.push_back(hub.port_mode(0));
        hub.advance(100 * ms);
    }
    return modes;
}

using M = PortMode;

TEST(DeviceModel, EnabledPortWalksToPoweredAndReadsTheDevice) {
    HubModel hub;
    hub.attach_device(0, {.pd_class = 2, .draw_mw = 5000, .voltage_dv = 500});
    // Four steps of each discovery mode, then three of classification and five of ramp-up, so the
    // port is powered from 1600 ms.
    EXPECT_EQ(walk(hub, 18), (std::vector<M>{M::discoveryR, M::discoveryR, M::discoveryR, M::discoveryR, M::discoveryC,
                                             M::discoveryC, M::discoveryC, M::discoveryC, M::classification,
                                             M::classification, M::classification, M::rampUp, M::rampUp, M::rampUp,
                                             M::rampUp, M::rampUp, M::samplingCurrent, M::samplingCurrent}));
    const PortReading& reading = hub.reading(0);
    EXPECT_EQ(reading.detected_class, 2);
    EXPECT_EQ(reading.power_mw, 5000);
    EXPECT_EQ(reading.voltage_dv, 500);
    // 5000 mW at 500 decivolts (50 V) gives 5000 / 50 = 100 mA.
    EXPECT_EQ(reading.current_ma, 100);
    EXPECT_EQ(hub.port_resistance_ohm(0), 25000u);
    EXPECT_EQ(reading.class_current_dma, 185);
}

TEST(DeviceModel, TotalPowerIsTheSumOfThePortsInTenthsOfAWatt) {
    HubModel hub;
    hub.attach_device(0, {.pd_class = 3, .draw_mw = 6549});
    hub.attach_device(5, {.pd_class = 1, .draw_mw = 3200});
    hub.attach_device(23, {.pd_class = 0, .draw_mw = 12000});
    hub.advance(2'000 * ms);
    // 6549 + 3200 + 12000 = 21749 mW; the tenths of a watt are truncated, not rounded, which gives
    // 217.
    EXPECT_EQ(hub.total_power_dw(), 217);  // 21749 mW
    hub.set_port_enabled(5, false);
    EXPECT_EQ(hub.port_mode(5), M::off);
    EXPECT_EQ(hub.port_power_mw(5), 0);
    // With port 5 off, 6549 + 12000 = 18549 mW, which gives 185.
    EXPECT_EQ(hub.total_power_dw(), 185);
}

TEST(DeviceModel, PortWithoutDeviceKeepsDetecting) {
    HubModel hub;
    // After eight steps with nothing found, the walk starts over at discoveryR.
    EXPECT_EQ(walk(hub, 10),
              (std::vector<M>{M::discoveryR, M::discoveryR, M::discoveryR, M::discoveryR, M::discoveryC, M::discoveryC,
                              M::discoveryC, M::discoveryC, M::discoveryR, M::discoveryR}));
}

TEST(DeviceModel, LegacyDeviceIsPoweredOnlyWithLegacyDetection) {
    HubModel hub;
    hub.attach_device(0, {.pd_class = 0, .draw_mw = 4000, .legacy = true});
    hub.advance(3'000 * ms);
    // Three seconds, well past the 1600 ms a normal device needs, still leave the legacy device
    // unpowered.
    EXPECT_NE(hub.port_mode(0), M::samplingCurrent);
    hub.set_port_legacy_detection(0, true);
    hub.advance(2'000 * ms);
    EXPECT_EQ(hub.port_mode(0), M::samplingCurrent);
}

TEST(DeviceModel, DeviceAboveThePortLimitIsNotPowered) {
    HubModel hub;
    hub.attach_device(0, {.pd_class = 4, .draw_mw = 20000});
    hub.advance(1'700 * ms);
    // After the usual walk, the over-limit device goes to rampDown instead of being powered.
    EXPECT_EQ(hub.port_mode(0), M::rampDown);
    EXPECT_EQ(hub.port_power_mw(0), 0);
    hub.set_port_power_limit_mw(0, 25000);
    hub.advance(2'000 * ms);
    EXPECT_EQ(hub.port_mode(0), M::samplingCurrent);
    // Lowering the limit under the draw powers it down at once.
    hub.set_port_power_limit_mw(0, 15400);
    EXPECT_EQ(hub.port_mode(0), M::rampDown);
}

TEST(DeviceModel, BypassesShortenTheWalk) {
    HubModel hub;
    hub.attach_device(0, {.pd_class = 3, .draw_mw = 6000});
    PortSettings settings = hub.port_settings(0);
    settings.bypass_detection = true;
    settings.bypass_classification = true;
    settings.bypass_powerup = true;
    hub.set_port_settings(0, settings);
    // With all three bypasses the change applies without advancing time, and classification is
    // skipped, so class 0 is reported for a class 3 device.
    EXPECT_EQ(hub.port_mode(0), M::samplingCurrent);
    EXPECT_EQ(hub.port_class(0), 0);
}

TEST(DeviceModel, SavedSettingsSurviveResetAndUnsavedOnesDoNot) {
    HubModel hub;
    hub.set_port_description(3, "Saved");
    hub.set_system_name("Lab");
    hub.save_to_flash();
    hub.set_port_description(3, "Unsaved");
    hub.set_port_enabled(4, false);
    hub.reset();
    // Texts are padded with spaces to ten bytes.
    EXPECT_EQ(hub.port_description(3), "Saved     ");
    // The unsaved disable is lost on reset.
    EXPECT_TRUE(hub.port_enabled(4));
    EXPECT_EQ(hub.system_name(), "Lab       ");

    hub.restore_factory_defaults();
    EXPECT_EQ(hub.port_settings(3), HubModel::factory_port());
    EXPECT_EQ(hub.system(), HubModel::factory_system());
    hub.reset();
    // Factory defaults survive a reset, so restoring them also replaces the earlier saved values.
    EXPECT_EQ(hub.system(), HubModel::factory_system());
}

TEST(DeviceModel, ResetRestartsEveryPortsWalk) {
    HubModel hub;
    hub.attach_device(0, {.pd_class = 3, .draw_mw = 6000});
    hub.advance(2'000 * ms);
    hub.reset();
    EXPECT_EQ(hub.port_mode(0), M::discoveryR);
    EXPECT_EQ(hub.total_power_dw(), 0);
}

TEST(DeviceModel, TextsAreTenBytesAndPortNumbersAreChecked) {
    // A port count of 8 is accepted while 12 is refused below, so the valid ports here are 0 to 7.
    HubModel hub({.port_count = 8});
    hub.set_system_name("A name that is far too long");
    // Longer text is cut to its first ten bytes.
    EXPECT_EQ(hub.system_name(), "A name tha");
    hub.set_all_ports_enabled(false);
    EXPECT_FALSE(hub.port_enabled(7));
    EXPECT_THROW(hub.port_settings(8), std::out_of_range);
    EXPECT_THROW(hub.reading(-1), std::out_of_range);
    EXPECT_THROW(HubModel({.port_count = 12}), std::invalid_argument);
}

TEST(DeviceModel, AdvanceToIgnoresEarlierTimes) {
    HubModel hub;
    hub.attach_device(0, {.pd_class = 1, .draw_mw = 3000});
    hub.advance_to(2'000 * ms);
    // An earlier target is ignored rather than moving the clock back.
    hub.advance_to(1'000 * ms);
    EXPECT_EQ(hub.now(), 2'000 * ms);
    EXPECT_EQ(hub.port_mode(0), M::samplingCurrent);
}

}  // namespace
}  // namespace talvern::sim

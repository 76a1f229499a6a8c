/*
 * Turns System Write and Port Write frames into changes to the hub's settings. Each function
 * copies the hub's current settings, overwrites the fields the frame carries at fixed byte
 * offsets, and stores the copy back in one call. Neither checks the frame's size, so both rely on
 * receiving whole frames of the decoder's fixed lengths.
 */
#include "sim/serial/write_requests.h"

#include <string>

namespace talvern::sim {

namespace {

// High byte first: the bytes 0x01 0xF4 give 500.
std::uint16_t read16(const Bytes& frame, std::size_t at) {
    return static_cast<std::uint16_t>(frame[at] * 256U + frame[at + 1]);
}

// Takes exactly textLength bytes, padding included, with no trimming.
std::string read_text(const Bytes& frame, std::size_t at) {
    return std::string(frame.begin() + static_cast<std::ptrdiff_t>(at),
                       frame.begin() + static_cast<std::ptrdiff_t>(at + textLength));
}

}  // namespace

void apply_system_write(HubModel& hub, const Bytes& frame) {
    // Starting from the current settings keeps any fields the frame does not carry.
    SystemSettings settings = hub.system();
    const std::uint8_t control = frame[1];
    settings.power_management_off = (control & 0x40) != 0;
    settings.ac_disconnect_select = (control & 0x20) != 0;
    settings.port_knockoff_enable = (control & 0x10) != 0;
    settings.limit_both_supplies = read16(frame, 2);
    settings.limit_supply_1 = read16(frame, 4);
    settings.limit_supply_2 = read16(frame, 6);
    settings.name = read_text(frame, 8);
    hub.set_system(settings);
}

bool apply_port_write(HubModel& hub, const Bytes& frame) {
    const int port = frame[1];
    // The port is checked before port_settings, so an out-of-range port never reaches the hub.
    // Byte 2 is not read.
    if (port >= hub.port_count()) return false;
    PortSettings settings = hub.port_settings(port);
    const std::uint8_t control = frame[3];
    // The top two bits give priorities 0 to 3.
    settings.priority = static_cast<Priority>(control >> 6);
    settings.legacy_detection = (control & 0x20) != 0;
    settings.enabled = (control & 0x01) != 0;
    settings.power_limit_mw = read16(frame, 4);
    const std::uint8_t bypass = frame[6];
    settings.bypass_detection = (bypass & 0x10) != 0;
    settings.bypass_classification = (bypass & 0x20) != 0;
    settings.bypass_powerup = (bypass & 0x40) != 0;
    settings.description = read_text(frame, 7);
    hub.set_port_settings(port, settings);
    return true;
}

}  // namespace talvern::sim

/*
 * Builds the hub's reply frames from a HubModel. Each encoder lays out the code byte and its
 * fields in a Bytes vector, writing 16-bit fields high byte first through put16 and texts through
 * fit_text. It then passes the frame to with_checksum as the last step, which appends the 16-bit
 * sum of every byte already in the frame. A port the hub does not have still gets a reply, with
 * zeroed fields, rather than being refused.
 */
#include "sim/serial/reply_encoder.h"

namespace talvern::sim {

namespace {

// Big-endian order: 0x1234 appends 0x12, then 0x34.
void put16(Bytes& frame, std::uint16_t value) {
    frame.push_back(static_cast<std::uint8_t>(value >> 8));
    frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void put_text(Bytes& frame, const std::string& text) {
    const std::string fitted = fit_text(text);
    frame.insert(frame.end(), fitted.begin(), fitted.end());
}

// This must run after every other field is in place, because the sum covers every byte present and
// wraps at 65536. For {0x0C, 0x00} the sum is 12, so the frame becomes 0C 00 00 0C.
Bytes with_checksum(Bytes frame) {
    unsigned sum = 0;
    for (const std::uint8_t byte : frame) sum += byte;
    put16(frame, static_cast<std::uint16_t>(sum & 0xFFFF));
    return frame;
}

// Ports are numbered from 0 here, so a 4-port hub has ports 0 to 3.
bool has_port(const HubModel& hub, std::uint8_t port) { return port < hub.port_count(); }

}  // namespace

Bytes encode_ack(std::uint8_t code, std::uint8_t status) { return with_checksum({code, status}); }

// Without a status byte this is 0C, encode_ack's default ackDone, then the checksum. With a status
// byte it is 0C 00 00, then the checksum.
Bytes encode_download_report(bool with_status) {
    return with_status ? with_checksum({0x0C, 0x00, ackDone}) : encode_ack(0x0C);
}

Bytes encode_identify(const HubModel& hub, std::uint8_t device_byte) {
    return with_checksum({0x00, static_cast<std::uint8_t>(hub.port_count()), hub.firmware_revision(), device_byte,
                          hub.poe_id_revision()});
}

Bytes encode_system_read(const HubModel& hub) {
    const SystemSettings& system = hub.system();
    Bytes frame{0x04, 0x00};
    // The flag byte holds power management off in bit 6, AC disconnect select in bit 5 and port
    // knockoff in bit 4, and its low four bits stay 0. These are the same bits apply_system_write
    // reads from a System Write.
    frame.push_back(static_cast<std::uint8_t>((system.power_management_off ? 0x40 : 0) |
                                              (system.ac_disconnect_select ? 0x20 : 0) |
                                              (system.port_knockoff_enable ? 0x10 : 0)));
    put16(frame, system.limit_both_supplies);
    put16(frame, system.limit_supply_1);
    put16(frame, system.limit_supply_2);
    put16(frame, hub.total_power_dw());
    frame.push_back(hub.status_code());
    frame.push_back(hub.firmware_revision());
    frame.push_back(hub.poe_id_revision());
    frame.push_back(static_cast<std::uint8_t>(hub.port_count()));
    // The name follows the 15 bytes of fixed fields, shaped by fit_text.
    put_text(frame, system.name);
    return with_checksum(std::move(frame));
}

Bytes encode_port_read(const HubModel& hub, std::uint8_t port) {
    Bytes frame{0x05, port, 0x00};
    // A port the hub lacks still gets a reply. The 12 bytes after the header are zero, which gives
    // the same 15 bytes before the text as a real port, and the text is fitted from an empty
    // string.
    if (!has_port(hub, port)) {
        frame.resize(15, 0x00);
        put_text(frame, "");
        return with_checksum(std::move(frame));
    }
    const PortSettings& settings = hub.port_settings(port);
    const PortReading& reading = hub.reading(port);
    // Priority goes in bits 6 and 7, legacy detection in bit 5 and enabled in bit 0, so priority 2
    // on an enabled port gives 0x81.
    frame.push_back(static_cast<std::uint8_t>((static_cast<unsigned>(settings.priority) << 6) |
                                              (settings.legacy_detection ? 0x20 : 0) | (settings.enabled ? 0x01 : 0)));
    put16(frame, settings.power_limit_mw);
    put16(frame, reading.power_mw);
    put16(frame, reading.voltage_dv);
    put16(frame, reading.current_ma);
    // The detected class, masked to 0 to 7, goes in bits 2 to 4, and the three bypass flags go in
    // bits 5, 6 and 7. Class 4 with only detection bypassed gives 0x10 | 0x20 = 0x30.
    frame.push_back(
        static_cast<std::uint8_t>(((reading.detected_class & 0x07) << 2) | (settings.bypass_detection ? 0x20 : 0) |
                                  (settings.bypass_classification ? 0x40 : 0) | (settings.bypass_powerup ? 0x80 : 0)));
    frame.push_back(0x00);
    frame.push_back(static_cast<std::uint8_t>(reading.mode));
    put_text(frame, settings.description);
    return with_checksum(std::move(frame));
}

Bytes encode_port_debug(const HubModel& hub, std::uint8_t port) {
    Bytes frame{0x08, port, 0x00};
    // A port the hub lacks reports a default-constructed reading, so hub.reading is never called
    // for it.
    const PortReading reading = has_port(hub, port) ? hub.reading(port) : PortReading{};
    put16(frame, reading.resistance_2ohm);
    // Bytes 5 to 10 are zero and the classification current starts at byte 11. The final zero
    // makes 14 bytes, and the checksum brings the frame to 16.
    frame.resize(11, 0x00);
    put16(frame, reading.class_current_dma);
    frame.push_back(0x00);
    return with_checksum(std::move(frame));
}

Bytes encode_telemetry(const HubModel& hub, bool needs_programming) {
    // Bytes 0 to 6 are the fixed fields. The resize pads six zeros to reach 13 bytes, and the
    // checksum brings the frame to 15.
    Bytes frame{0x03,
                0xFF,
                static_cast<std::uint8_t>(needs_programming ? 0x02 : 0x00),
                hub.firmware_revision(),
                hub.poe_id_revision(),
                static_cast<std::uint8_t>(hub.port_count()),
                hub.status_code()};
    frame.resize(13, 0x00);
    return with_checksum(std::move(frame));
}

}  // namespace talvern::sim

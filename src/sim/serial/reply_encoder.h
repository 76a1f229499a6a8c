#pragma once

#include <cstdint>

#include "core/platform/serial_port.h"
#include "sim/device/hub_model.h"

namespace talvern::sim {

// Replies of the running hub, each a whole frame with its checksum: the
// code, the fields, then the 16-bit sum of the bytes before it, high byte first.

// Byte 1 of an acknowledgement.
inline constexpr std::uint8_t ackDone = 0x00;
inline constexpr std::uint8_t ackRefused = 0x01;

// Four bytes: the code answered, `status`, checksum.
Bytes encode_ack(std::uint8_t code, std::uint8_t status = ackDone);
// The application's answer to the SW Download request: four bytes (code 12,
// 0, checksum), or five with a status byte of 0 before the checksum.
Bytes encode_download_report(bool with_status);
// Answer to Identify: code 0, port count, firmware revision, `device_byte`
// (0x11 or 0xF1), PoE ID revision, checksum.
Bytes encode_identify(const HubModel& hub, std::uint8_t device_byte);
// 27 bytes: the system settings and readings.
Bytes encode_system_read(const HubModel& hub);
// 27 bytes: one port's settings and readings; a port the hub does not have
// reads as a disabled port without settings.
Bytes encode_port_read(const HubModel& hub, std::uint8_t port);
// 16 bytes: one port's discovery resistance and classification current.
Bytes encode_port_debug(const HubModel& hub, std::uint8_t port);
// 15 bytes, sent unasked after a restart: 03 FF, flags (bit 1: needs
// programming), firmware revision, PoE ID revision, port count, status code,
// six zero bytes, checksum.
Bytes encode_telemetry(const HubModel& hub, bool needs_programming);

}  // namespace talvern::sim

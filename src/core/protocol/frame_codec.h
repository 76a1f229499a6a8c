#pragma once

#include <cstddef>
#include <cstdint>

#include "core/protocol/bytes.h"
#include "core/protocol/hub_values.h"

namespace talvern {

// Requests, each a whole frame with its checksum.
Bytes reset_frame();
Bytes flash_write_frame(bool save);
Bytes system_write_frame(const SystemSettings& settings, const Calibration& calibration);
Bytes port_write_frame(std::uint8_t port, const PortSettings& settings);
Bytes system_read_frame();
Bytes port_read_frame(std::uint8_t port);
Bytes port_debug_read_frame(std::uint8_t port);
Bytes sw_download_frame();

// Bytes each reply's fields take (its checksum not counted); a reply is
// decoded only once it holds them.
constexpr std::size_t systemStatusFields = 25;
constexpr std::size_t portStatusFields = 25;
constexpr std::size_t portDebugFields = 14;
constexpr std::size_t statusTelemetryFields = 13;

// Replies; `reply` holds at least the fields above.
SystemStatus system_status_from_reply(const Bytes& reply);
PortStatus port_status_from_reply(const Bytes& reply);
PortDebug port_debug_from_reply(const Bytes& reply);
StatusTelemetry status_telemetry_from_frame(const Bytes& frame);

}  // namespace talvern

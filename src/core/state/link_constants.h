#pragma once

#include <cstddef>
#include <cstdint>

#include "core/protocol/request_codes.h"

namespace talvern {

// The serial line to the hub: 19200 baud, no parity, 8 data bits, 1 stop bit.
constexpr const char* hubLineSettings = "19200,N,8,1";

// Byte 3 of a hub's answer to Identify is one of these.
constexpr std::uint8_t hubIdentity = 0x11;
constexpr std::uint8_t hubIdentityAlternative = 0xF1;

// Intervals of the timers, in ms.
constexpr int statusPollStartMs = 6000;   // Timer1 until the serial port is opened
constexpr int statusPollMs = 2000;        // Timer1 once it is opened
constexpr int stallKickMs = 2000;         // Timer2
constexpr int linkWatchMs = 3500;         // LinkTimer
constexpr int snmpTimerStartMs = 1000;    // SnmpTimer until an agent is linked
constexpr int snmpFirstPassMs = 3000;     // SnmpTimer right after linking an agent
constexpr int snmpPassIntervalMs = 1800;  // SnmpTimer between two passes
constexpr int snmpBatchHoldMs = 3000;     // SnmpTimer while a batch of writes holds it
constexpr int countdownTickMs = 1000;     // WaitingTimer
constexpr int replyOverdueMs = 250;       // reply_overdue_timer: a reply this late may be a telemetry

// After a Reset reply the hub restarts; the console waits this long, running no events.
constexpr int resetPauseMs = 6000;

}  // namespace talvern

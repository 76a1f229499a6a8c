#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace talvern {

// Request codes of the serial frame protocol; a reply starts with the code
// of its request. 6, 7, 10 and 11 are never sent: the log only names them.
enum RequestCode : std::uint8_t {
    codeIdentify = 0,
    codeReset = 1,
    codeSystemWrite = 2,
    codePortWrite = 3,
    codeSystemRead = 4,
    codePortRead = 5,
    codePortStatusRead = 6,
    codePortEnablesRead = 7,
    codePortDebugRead = 8,
    codeFlashWrite = 9,
    codeSetTempMatrix = 10,
    codeProgGlobalMatrix = 11,
    codeSwDownload = 12,
    codePreProbe = 13,
};

// Reply lengths the console waits for (the receive threshold of a request).
constexpr int ackReplyLength = 4;     // Reset, System Write, Port Write, Flash Write, SW Download
constexpr int readReplyLength = 27;   // System Read, Port Read
constexpr int debugReplyLength = 16;  // Port Debug Read

// The length of the reply to each request the console sends; 0 for codes it
// never sends or that are answered otherwise (Identify, the pre-probe).
constexpr std::array<int, 14> replyLengths{
    0,                 // Identify
    ackReplyLength,    // Reset
    ackReplyLength,    // System Write
    ackReplyLength,    // Port Write
    readReplyLength,   // System Read
    readReplyLength,   // Port Read
    0,                 // Port Status Read
    0,                 // Port Enables Read
    debugReplyLength,  // Port Debug Read
    ackReplyLength,    // Flash Write
    0,                 // Set Temp Matrix
    0,                 // Prog Global Matrix
    ackReplyLength,    // SW Download
    0,                 // pre-probe
};

constexpr int reply_length(RequestCode code) { return code < replyLengths.size() ? replyLengths[code] : 0; }

// The hub's unsolicited system status telemetry: 15 bytes starting with these two.
constexpr std::uint8_t telemetryFirstByte = 0x03;
constexpr std::uint8_t telemetrySecondByte = 0xFF;
constexpr std::size_t telemetryLength = 15;

}  // namespace talvern

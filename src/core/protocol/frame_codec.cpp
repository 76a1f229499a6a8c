/*
 * Builds the request frames sent to the hub and decodes its replies into settings and status
 * structures. Every outgoing frame is a request code, its fields, then two checksum bytes added by
 * with_sum through put_frame_sum. Words are big-endian and text fields are ten bytes. The decoders
 * read fixed offsets with no bounds check, so each must be given a whole reply of its kind.
 */
#include "core/protocol/frame_codec.h"

#include <string>

#include "core/protocol/frame_sum.h"
#include "core/protocol/request_codes.h"

namespace talvern {

namespace {

constexpr std::size_t textFieldLength = 10;

int bit(bool on, int value) { return on ? value : 0; }
bool bit_set(std::uint8_t byte, unsigned bit) { return (byte >> bit & 1U) != 0; }

// Big-endian: 1500 (0x05DC) is stored as 05 then DC.
void put_word(Bytes& frame, std::size_t at, std::uint16_t value) {
    frame[at] = static_cast<std::uint8_t>(value >> 8);
    frame[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Reads a big-endian pair back: bytes 05 DC give 5*256+220 = 1500.
unsigned word_at(const Bytes& reply, std::size_t at) { return reply[at] * 256U + reply[at + 1]; }

// Copies up to ten characters of `text` into frame[at..at+9], padded with blanks.
void put_text(Bytes& frame, std::size_t at, const std::string& text) {
    // Longer text is cut at ten characters, and each char becomes one byte; "hub" becomes h, u, b
    // and seven blanks.
    for (std::size_t i = 0; i < textFieldLength; ++i)
        frame[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0x20;
}

// Ten one-byte characters starting at `at`, nothing trimmed.
std::string text_at(const Bytes& reply, std::size_t at) {
    // The padding is kept, so a name written as "hub" reads back with seven trailing blanks; the
    // reply must hold at least at+10 bytes.
    return std::string(reply.begin() + static_cast<std::ptrdiff_t>(at),
                       reply.begin() + static_cast<std::ptrdiff_t>(at + textFieldLength));
}

// The frame's fields followed by their checksum.
Bytes with_sum(Bytes frame) {
    // The frame grows by two bytes, and put_frame_sum is given the end of the fields; a one-byte
    // request goes out as three bytes.
    const std::size_t fields = frame.size();
    frame.resize(fields + 2);
    put_frame_sum(frame, fields);
    return frame;
}

}  // namespace

Bytes reset_frame() { return with_sum({codeReset, 'R', 'E', 'S', 'E', 'T'}); }

Bytes flash_write_frame(bool save) { return with_sum({codeFlashWrite, static_cast<std::uint8_t>(save ? 'S' : 'T')}); }

Bytes system_write_frame(const SystemSettings& settings, const Calibration& calibration) {
    // Code, flag byte, three words at 2..7 and the ten-byte name at 8..17 fill the 18 bytes before
    // the checksum.
    Bytes frame(18, 0);
    frame[0] = codeSystemWrite;
    // Each flag has its own bit: 64, 32, 16, 8 and 4, plus a constant 3 in the low bits; with
    // every flag on the byte is 127.
    frame[1] = static_cast<std::uint8_t>(bit(settings.power_management_off, 64) + bit(settings.ac_disconnect, 32) +
                                         bit(settings.port_knockoff, 16) + bit(calibration.current, 8) +
                                         bit(calibration.voltage, 4) + 3);
    put_word(frame, 2, settings.limit_both_supplies);
    put_word(frame, 4, settings.limit_supply_1);
    put_word(frame, 6, settings.limit_supply_2);
    put_text(frame, 8, settings.name);
    return with_sum(std::move(frame));
}

Bytes port_write_frame(std::uint8_t port, const PortSettings& settings) {
    // Code, port, mask, flags, a power-limit word at 4..5, the bypass byte at 6 and the
    // description at 7..16 make 17 bytes.
    Bytes frame(17, 0);
    frame[0] = codePortWrite;
    frame[1] = port;
    frame[2] = 0x3F;  // every setting below is written
    // Priority fills the top two bits, so only 0 to 3 fit; priority 2 with the port enabled gives
    // 128+1 = 129.
    frame[3] = static_cast<std::uint8_t>(64 * settings.priority + bit(settings.legacy_detection, 32) +
                                         bit(settings.enabled, 1));
    put_word(frame, 4, settings.power_limit_mw);
    // With all three bypasses on, the byte is 7+16+32+64 = 119.
    frame[6] = static_cast<std::uint8_t>(7 + bit(settings.bypass_detection, 16) +
                                         bit(settings.bypass_classification, 32) + bit(settings.bypass_powerup, 64));
    put_text(frame, 7, settings.description);
    return with_sum(std::move(frame));
}

Bytes system_read_frame() { return with_sum({codeSystemRead}); }

Bytes port_read_frame(std::uint8_t port) { return with_sum({codePortRead, port}); }

Bytes port_debug_read_frame(std::uint8_t port) { return with_sum({codePortDebugRead, port}); }

Bytes sw_download_frame() { return with_sum({codeSwDownload}); }

// Takes the flags from bits 6, 5 and 4 of byte 2, the same positions the write frame sets, and the
// name from bytes 15..24.
SystemStatus system_status_from_reply(const Bytes& reply) {
    SystemStatus status;
    SystemSettings& settings = status.settings;
    settings.power_management_off = bit_set(reply[2], 6);
    settings.ac_disconnect = bit_set(reply[2], 5);
    settings.port_knockoff = bit_set(reply[2], 4);
    settings.limit_both_supplies = static_cast<std::uint16_t>(word_at(reply, 3));
    settings.limit_supply_1 = static_cast<std::uint16_t>(word_at(reply, 5));
    settings.limit_supply_2 = static_cast<std::uint16_t>(word_at(reply, 7));
    settings.name = text_at(reply, 15);
    status.total_power_dw = static_cast<std::uint16_t>(word_at(reply, 9));
    status.status_code = reply[11];
    status.firmware_revision = reply[12];
    status.poe_id_revision = reply[13];
    status.port_count = reply[14];
    return status;
}

PortStatus port_status_from_reply(const Bytes& reply) {
    PortStatus status;
    PortSettings& settings = status.settings;
    settings.enabled = bit_set(reply[3], 0);
    settings.legacy_detection = bit_set(reply[3], 5);
    // Maps the top two bits to 0 to 3: 0xC1 gives 0xC0/64 = 3.
    settings.priority = (reply[3] & 0xC0) / 64;
    settings.power_limit_mw = static_cast<std::uint16_t>(word_at(reply, 4));
    // Byte 12 holds the bypass flags in bits 5 to 7 and the detected class in bits 2 to 4.
    settings.bypass_detection = bit_set(reply[12], 5);
    settings.bypass_classification = bit_set(reply[12], 6);
    settings.bypass_powerup = bit_set(reply[12], 7);
    settings.description = text_at(reply, 15);
    status.power_mw = static_cast<std::uint16_t>(word_at(reply, 6));
    status.voltage_dv = static_cast<std::uint16_t>(word_at(reply, 8));
    status.current_ma = static_cast<std::uint16_t>(word_at(reply, 10));
    // Maps bits 2..4 to 0 to 7: 0x0C gives (0x0C & 0x1C)/4 = 3.
    status.detected_class = static_cast<std::uint8_t>((reply[12] & 0x1CU) / 4);
    status.mode = reply[14];
    return status;
}

PortDebug port_debug_from_reply(const Bytes& reply) {
    // Two words, from bytes 3..4 and 11..12, in the order of PortDebug's fields.
    return {static_cast<std::uint16_t>(word_at(reply, 3)), static_cast<std::uint16_t>(word_at(reply, 11))};
}

// Only bit 1 of the telemetry's byte 2 is decoded.
StatusTelemetry status_telemetry_from_frame(const Bytes& frame) { return {bit_set(frame[2], 1)}; }

}  // namespace talvern

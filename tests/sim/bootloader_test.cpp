/*
 * Drives a HubResponder backed by a HubModel through the firmware download dialogue over a
 * FakeHubIo, sending text and checking the replies captured within a span of fake time. The tests
 * cover the path from the running application into the bootloader, then erase and line-by-line
 * S-record programming, then restart back into the application. They also cover rejection of bad
 * records, an unfinished image forcing the bootloader after restart, and identical replies whether
 * input arrives in one block or byte by byte.
 */
#include "sim/boot/bootloader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_hub_io.h"
#include "sim/serial/hub_responder.h"

namespace talvern::sim {
namespace {

// A small firmware file: header, three data records, count, termination.
const std::vector<std::string> firmware{
    "S00F000068656C6C6F202020202000003C",
    "S11F00007C0802A6900100049421FFF07C6C1B787C8C23783C6000003863000026",
    "S11F001C4BFFFFE5398000007D83637880010014382100107C0803A64E800020E9",
    "S111003848656C6C6F20776F726C642E0A0042",
    "S5030003F9",
    "S9030000FC",
};

// The data of the file's S1 records, written out: address -> byte.
std::map<std::uint32_t, std::uint8_t> firmware_image() {
    // Each S1 record's byte count covers two address bytes, the data and one checksum. For
    // example, 0x1F = 31 leaves 28 data bytes, so the next record starts at 0x001C = 28, and 0x11
    // = 17 leaves the last record's 14 bytes at 0x0038 = 56.
    const std::vector<std::pair<std::uint32_t, std::string>> data{
        {0x0000, "7C0802A6900100049421FFF07C6C1B787C8C23783C60000038630000"},
        {0x001C, "4BFFFFE5398000007D83637880010014382100107C0803A64E800020"},
        {0x0038, "48656C6C6F20776F726C642E0A00"},
    };
    std::map<std::uint32_t, std::uint8_t> image;
    for (const auto& [address, hex] : data)
        for (std::size_t i = 0; i < hex.size(); i += 2)
            image[address + static_cast<std::uint32_t>(i / 2)] =
                static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return image;
}

class BootloaderTest : public ::testing::Test {
protected:
    // Sends `text` and returns what the hub says within `window` microseconds.
    std::string say(const std::string& text, HubIo::Micros window = 50'000) {
        responder.receive(Bytes(text.begin(), text.end()));
        return heard(window);
    }
    std::string heard(HubIo::Micros window) {
        io.run_for(window);
        const Bytes bytes = io.take();
        return std::string(bytes.begin(), bytes.end());
    }

    HubModel hub;
    FakeHubIo io;
    HubResponder responder{hub, io};
};

TEST_F(BootloaderTest, DownloadFromTheRunningApplicationLineByLine) {
    responder.receive({0x0C, 0x00, 0x0C});
    // The four-byte answer to that request comes before the bootloader's prompt.
    EXPECT_EQ(heard(50'000), std::string("\x0C\x00\x00\x0C", 4) + "TPE\r\n");
    EXPECT_EQ(say("E"), "TOE\r\n");
    // Only the acknowledgement comes at once; the rest appears only after a further second of fake
    // time has run.
    EXPECT_EQ(heard(1'000'000), "TE\r\nTPE\r\n");
    EXPECT_EQ(say("P"), "TOP\r\n");
    // Every line except the last, the S9 termination, is acknowledged with T*; the last line ends
    // programming with TP.
    for (std::size_t line = 0; line + 1 < firmware.size(); ++line) EXPECT_EQ(say(firmware[line]), "T*\r\n") << line;
    EXPECT_EQ(say(firmware.back()), "TP\r\n");
    EXPECT_EQ(responder.bootloader().image(), firmware_image());

    // RST gets no immediate reply; the telemetry below needs up to three seconds of fake time.
    EXPECT_EQ(say("RST"), "");
    const std::string telemetry = heard(3'000'000);
    EXPECT_EQ(telemetry, std::string("\x03\xFF\x00\x23\x13\x18\x00\x00\x00\x00\x00\x00\x00\x01\x50", 15));
    EXPECT_EQ(responder.mode(), HubResponder::Mode::application);
}

TEST_F(BootloaderTest, EntrStartsTheDialogueAndBadRecordsAreNotAccepted) {
    EXPECT_EQ(say("ENTR"), "TPE\r\n");
    EXPECT_EQ(say("S1130000000102030405060708090A0B0C0D0E0F74"), "TN\r\n");  // before P
    EXPECT_EQ(say("P"), "TOP\r\n");
    // This is the record accepted later with only its checksum byte raised by one, so TC can come
    // only from the checksum check.
    EXPECT_EQ(say("S1130000000102030405060708090A0B0C0D0E0F75"), "TC\r\n");  // checksum off by one
    EXPECT_EQ(say("S1030000ZZ"), "TF\r\n");
    EXPECT_EQ(say("S1130000000102030405060708090A0B0C0D0E0F74"), "T*\r\n");
    // A count of 0x13 = 19 bytes, minus two address bytes and one checksum byte, leaves 16 data
    // bytes in the image.
    EXPECT_EQ(responder.bootloader().image().size(), 16u);
}

TEST_F(BootloaderTest, AnErasedButUnfinishedImageNeedsProgrammingAfterRestart) {
    say("ENTR");
    say("E");
    // Covers the end of the erase, which the first test saw within one second.
    heard(1'100'000);
    say("P");
    say(firmware[1]);
    say("RST");
    // Differs from the finished download's telemetry only in the third and last bytes.
    EXPECT_EQ(heard(3'000'000), std::string("\x03\xFF\x02\x23\x13\x18\x00\x00\x00\x00\x00\x00\x00\x01\x52", 15));
    EXPECT_EQ(responder.mode(), HubResponder::Mode::bootloader);
    EXPECT_TRUE(responder.needs_programming());
    EXPECT_EQ(say("ENTR"), "TPE\r\n");
}

// Starts in the application: the bytes after ENTR go to the bootloader either way.
TEST(BootloaderStream, SameDialogueWhetherBytesComeAtOnceOrOneByOne) {
    std::string commands = "ENTRP";
    // Each record ends with CR LF, while ENTR and P run straight into the next command with no
    // separator.
    for (const std::string& line : firmware) commands += line + "\r\n";
    auto run = [&](bool one_by_one) {
        HubModel hub;
        FakeHubIo io;
        HubResponder responder(hub, io);
        if (one_by_one) {
            for (const char c : commands) responder.receive({static_cast<std::uint8_t>(c)});
        } else {
            responder.receive(Bytes(commands.begin(), commands.end()));
        }
        io.run_for(100'000);
        EXPECT_EQ(responder.bootloader().image(), firmware_image());
        const Bytes said = io.take();
        return std::string(said.begin(), said.end());
    };
    // Five T* answer the first five lines; TP answers the final S9 line.
    const std::string expected = "TPE\r\nTOP\r\nT*\r\nT*\r\nT*\r\nT*\r\nT*\r\nTP\r\n";
    EXPECT_EQ(run(false), expected);
    EXPECT_EQ(run(true), expected);
}

}  // namespace
}  // namespace talvern::sim

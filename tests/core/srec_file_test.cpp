/*
 * Tests reading S-record files line by line and checking them as a whole. The fixture writes exact
 * bytes into the rig's folder. Its line helper asks read_srec_line for one numbered line, takes
 * the found text from the console's download state, and turns the other outcomes into "<end>" or
 * "<failed: reason>". The other tests call srec_line_problem on single lines and check_srec_file
 * on whole files, then compare the line count, the first bad line and the problem text.
 */
#include "core/download/srec_file.h"

#include <gtest/gtest.h>

#include "core/console/console.h"
#include "core/download/srec_check.h"
#include "sim/virtual/virtual_platform.h"
#include "support/srec_text.h"
#include "support/virtual_console.h"

namespace talvern {
namespace {

class SrecFileTest : public ::testing::Test, public testing::VirtualConsole {
protected:
    // Binary mode keeps every byte as given. The temporary stream is closed at the end of the
    // statement, before any read.
    std::string write(const std::string& name, const std::string& content) {
        const auto path = rig.folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // Line n as read_srec_line gives it, "<end>" past the end.
    std::string line(const std::string& path, std::int32_t n) {
        std::string reason;
        const SrecRead read = read_srec_line(console, path, n, reason);
        if (read == SrecRead::failed) return "<failed: " + reason + ">";
        if (read == SrecRead::end_of_file) return "<end>";
        // read_srec_line returns only the outcome, so the text of the line it found is read from
        // console.state.download.
        return std::string(console.state.download.line().begin(), console.state.download.line().end());
    }
};

TEST_F(SrecFileTest, LinesEndAtCrCrLfOrLfAndAreReadInAnyOrder) {
    for (const std::string content :
         {"S0A\r\nS1B\r\n\r\nS9C\r\n", "S0A\rS1B\r\rS9C", "S0A\nS1B\n\nS9C\n", "S0A\r\nS1B\n\rS9C"}) {
        SCOPED_TRACE(content);
        const std::string path = write("f.s19", content);
        EXPECT_EQ(line(path, 1), "S0A");
        EXPECT_EQ(line(path, 2), "S1B");
        EXPECT_EQ(line(path, 3), "");
        EXPECT_EQ(line(path, 4), "S9C");
        EXPECT_EQ(line(path, 5), "<end>");
        EXPECT_EQ(line(path, 2), "S1B");  // back to an earlier line
        EXPECT_EQ(line(path, 4), "S9C");  // and on, skipping one
    }
    EXPECT_EQ(line(write("empty.s19", ""), 1), "<end>");
}

TEST_F(SrecFileTest, BytesAreKeptAsTheyAre) {
    // The length 18 is given because the content holds a NUL, which would otherwise cut the string
    // short.
    const std::string path = write("f.s19", std::string("S9030000FC\r\n\xE9\x80 x\0y\r\n", 18));
    EXPECT_EQ(line(path, 1), "S9030000FC");
    EXPECT_EQ(console.state.download.line(), (Bytes{0x53, 0x39, 0x30, 0x33, 0x30, 0x30, 0x30, 0x30, 0x46, 0x43}));
    EXPECT_EQ(line(path, 2), std::string("\xE9\x80 x\0y", 6));
}

TEST_F(SrecFileTest, AFileOfMoreThan32767LinesIsReadToItsEnd) {
    // This is more lines than a signed 16-bit count can hold, so line numbers past 32767 must
    // still be reached.
    const testing::Firmware fw = testing::make_firmware(40'000);
    const auto path = rig.folder / "big.s99";
    testing::write_lines(path, fw.lines);
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(fw.lines.size()); ++n)
        ASSERT_EQ(line(path.string(), n), fw.lines[static_cast<std::size_t>(n - 1)]) << n;
    EXPECT_EQ(line(path.string(), 40'003), "<end>");
}

TEST_F(SrecFileTest, AFileThatCannotBeReadSaysWhy) {
    EXPECT_EQ(line((rig.folder / "missing.s99").string(), 1), "<failed: No such file or directory>");
    EXPECT_EQ(line(rig.folder.string(), 1), "<failed: Is a directory>");
    const SrecCheck check = check_srec_file((rig.folder / "missing.s99").string());
    EXPECT_EQ(check.read_error, "No such file or directory");
    EXPECT_FALSE(check.good());
}

// srec_line_problem returns an empty string for a good line and one sentence otherwise. Lowercase
// hex digits pass but a lowercase "s" does not. Characters are counted from 1, so the trailing
// space is the 11th. An S9 needs a byte count of at least 3 for its address and checksum.
TEST(SrecLineCheck, NamesWhatIsWrongWithALine) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"S1130000000102030405060708090A0B0C0D0E0F74", ""},
        {"s1130000000102030405060708090A0B0C0D0E0F74", "it does not start with \"S\""},
        {"S9030000fc", ""},
        {"S", "its type is not one of S0, S1, S2, S3, S5, S6, S7, S8 and S9"},
        {"S4030000FC", "its type is not one of S0, S1, S2, S3, S5, S6, S7, S8 and S9"},
        {"S9030000FC ", "character 11 is not a hex digit"},
        {"S9", "it has no byte count"},
        {"S9030000F", "it has an odd number of hex digits"},
        {"S9040000FC", "its byte count is 4 but 3 bytes follow it"},
        {"S90200FD", "its byte count 2 is too small for its address and checksum"},
        {"S1130000000102030405060708090A0B0C0D0E0F75", "its checksum is 75 but should be 74"},
    };
    for (const auto& [text, problem] : cases) EXPECT_EQ(srec_line_problem(text), problem) << text;
}

TEST_F(SrecFileTest, TheCheckFindsTheFirstBadLineOrAMissingTermination) {
    struct Case {
        std::string content;
        std::int32_t lines;
        std::int32_t bad_line;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"S00600004844521B\r\nS1130000000102030405060708090A0B0C0D0E0F74\r\nS9030000FC\r\n", 3, 0, ""},
        {"S00600004844521B\n\nS1130000000102030405060708090A0B0C0D0E0F74\n\n", 4, 0,
         "no line is a termination record (S7, S8 or S9)"},
        {"", 0, 0, "the file is empty"},
        {"S00600004844521B\n\nXYZ\nS9030000FD\nS9030000FC\n", 5, 3, "it does not start with \"S\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const SrecCheck check = check_srec_file(write("c.s99", c.content));
        EXPECT_EQ(check.read_error, "");
        EXPECT_EQ(check.line_count, c.lines);
        EXPECT_EQ(check.bad_line, c.bad_line);
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_EQ(check.good(), c.problem.empty());
    }
}

}  // namespace
}  // namespace talvern

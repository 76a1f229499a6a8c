// The simulated bootloader's command decoder on any byte stream, cut into
// chunks anywhere: the commands and the bytes skipped do not depend on the
// cuts, and every byte is either in a command, skipped or a blank between
// commands.
#include "sim/boot/boot_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <random>

#include "check.h"
#include "stream_decode.h"

namespace {

using namespace talvern;

bool same(const std::vector<sim::BootCommand>& a, const std::vector<sim::BootCommand>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
    return true;
}

bool blank(std::uint8_t c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::minstd_rand cuts(in.ConsumeIntegral<std::uint32_t>());
    const Bytes stream = in.ConsumeRemainingBytes<std::uint8_t>();

    sim::BootDecoder whole;
    const std::vector<sim::BootCommand> at_once = decode_stream(whole, stream, nullptr);
    sim::BootDecoder chunked;
    const std::vector<sim::BootCommand> in_chunks = decode_stream(chunked, stream, &cuts);

    check(same(at_once, in_chunks) && whole.skipped() == chunked.skipped(), "chunks decode as the whole stream");
    check(!whole.pending(), "a flush leaves nothing waiting");
    std::size_t accounted = whole.skipped();
    for (const sim::BootCommand& command : at_once) accounted += command.text.size();
    const auto blanks = static_cast<std::size_t>(std::count_if(stream.begin(), stream.end(), blank));
    check(accounted <= stream.size() && stream.size() - accounted <= blanks,
          "every byte is in a command, skipped or a blank");
    return 0;
}

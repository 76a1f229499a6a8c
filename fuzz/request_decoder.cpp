// The simulated hub's request decoder on any byte stream, cut into chunks
// anywhere: the requests and the bytes skipped do not depend on the cuts,
// every request is a frame whose checksum holds, and every byte is either in
// a request or skipped.
#include "sim/serial/request_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <random>

#include "check.h"
#include "stream_decode.h"

namespace {

using namespace talvern;

bool same(const std::vector<sim::Request>& a, const std::vector<sim::Request>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].frame != b[i].frame) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::minstd_rand cuts(in.ConsumeIntegral<std::uint32_t>());
    const Bytes stream = in.ConsumeRemainingBytes<std::uint8_t>();

    sim::RequestDecoder whole;
    const std::vector<sim::Request> at_once = decode_stream(whole, stream, nullptr);
    sim::RequestDecoder chunked;
    const std::vector<sim::Request> in_chunks = decode_stream(chunked, stream, &cuts);

    check(same(at_once, in_chunks) && whole.skipped() == chunked.skipped(), "chunks decode as the whole stream");
    check(!whole.pending(), "a flush leaves nothing waiting");
    std::size_t accounted = whole.skipped();
    for (const sim::Request& request : at_once) {
        const Bytes& frame = request.frame;
        accounted += frame.size();
        if (request.kind == sim::RequestKind::enterBootloader) continue;
        unsigned sum = 0;
        for (std::size_t i = 0; i + 2 < frame.size(); ++i) sum += frame[i];
        check((sum & 0xFFFF) == frame[frame.size() - 2] * 256U + frame.back(), "a request's checksum holds");
    }
    check(accounted == stream.size(), "every byte is in a request or skipped");
    return 0;
}

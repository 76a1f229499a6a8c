// The simulated hub's request decoder on any byte stream, cut into chunks
// anywhere: the requests and the bytes skipped do not depend on the cuts,
// every request is a frame whose checksum holds, and every byte is either in
// a request or skipped.
#include "sim/serial/request_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <random>

#include "check.h"

namespace {

using namespace talvern;

bool same(const std::vector<sim::Request>& a, const std::vector<sim::Request>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].frame != b[i].frame) return false;
    return true;
}

void append(std::vector<sim::Request>& to, std::vector<sim::Request> more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::minstd_rand cuts(in.ConsumeIntegral<std::uint32_t>());
    const Bytes stream = in.ConsumeRemainingBytes<std::uint8_t>();

    sim::RequestDecoder whole;
    std::vector<sim::Request> at_once = whole.feed(stream);
    append(at_once, whole.flush());

    sim::RequestDecoder chunked;
    std::vector<sim::Request> in_chunks;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t length = std::min<std::size_t>(stream.size() - at, cuts() % 24 + 1);
        const auto first = stream.begin() + static_cast<std::ptrdiff_t>(at);
        append(in_chunks, chunked.feed(Bytes(first, first + static_cast<std::ptrdiff_t>(length))));
        at += length;
    }
    append(in_chunks, chunked.flush());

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

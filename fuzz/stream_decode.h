#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// Feeds `stream` to `decoder` whole (`cuts` null) or in chunks of 1 to 24
// bytes drawn from `cuts`, then flushes it: what it decoded, in order.
template <class Decoder>
auto decode_stream(Decoder& decoder, const std::vector<std::uint8_t>& stream, std::minstd_rand* cuts) {
    auto decoded = decoder.feed({});
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t length =
            cuts == nullptr ? stream.size() : std::min<std::size_t>(stream.size() - at, (*cuts)() % 24 + 1);
        const auto first = stream.begin() + static_cast<std::ptrdiff_t>(at);
        const auto more = decoder.feed(std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(length)));
        decoded.insert(decoded.end(), more.begin(), more.end());
        at += length;
    }
    const auto rest = decoder.flush();
    decoded.insert(decoded.end(), rest.begin(), rest.end());
    return decoded;
}

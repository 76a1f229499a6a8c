/*
 * Buffers bytes from the serial line and cuts them into bootloader commands. feed parses only what
 * the bytes already settle and leaves an unfinished tail in the buffer. flush parses with every
 * prefix treated as final. Both go through parse, which removes the bytes it consumed and counts
 * those that start no command; whatever flush leaves is also counted as skipped.
 */
#include "sim/boot/boot_decoder.h"

#include <algorithm>

#include "sim/boot/srecord.h"

namespace talvern::sim {

namespace {

constexpr std::string_view enterText = "ENTR";
constexpr std::string_view restartText = "RST";

// How far `rest` agrees with `word`: whole, a prefix waiting for more, or no.
enum class Match { whole, partial, none };
// Compares only as far as both reach, e.g. against "ENTR": "EN" is partial, "ENX" is none, and
// "ENTRP" is whole, since only its first four characters count.
Match match(std::string_view rest, std::string_view word) {
    const std::size_t n = std::min(rest.size(), word.size());
    if (rest.substr(0, n) != word.substr(0, n)) return Match::none;
    return n == word.size() ? Match::whole : Match::partial;
}

}  // namespace

std::vector<BootCommand> BootDecoder::feed(const Bytes& bytes) {
    buffer_.append(bytes.begin(), bytes.end());
    std::vector<BootCommand> out;
    parse(out, false);
    return out;
}

std::vector<BootCommand> BootDecoder::flush() {
    std::vector<BootCommand> out;
    parse(out, true);
    skipped_ += buffer_.size();
    buffer_.clear();
    return out;
}

// quiet means no more bytes will come, so an unfinished word or record must be settled now instead
// of waiting.
void BootDecoder::parse(std::vector<BootCommand>& out, bool quiet) {
    std::size_t at = 0;
    auto take = [&](BootCommand::Kind kind, std::size_t length) {
        out.push_back({kind, buffer_.substr(at, length)});
        at += length;
    };
    while (at < buffer_.size()) {
        const std::string_view rest = std::string_view(buffer_).substr(at);
        const char c = rest[0];
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
            ++at;
            continue;
        }
        // An "E" that cannot become "ENTR" is a one-character erase, e.g. "EP" yields erase then
        // program; "ENX" yields erase, after which N and X are skipped.
        if (c == 'E') {
            const Match enter = match(rest, enterText);
            if (enter == Match::whole) {
                take(BootCommand::Kind::enter, enterText.size());
            } else if (enter == Match::partial && !quiet) {
                break;
            } else {
                take(BootCommand::Kind::erase, 1);
            }
            continue;
        }
        if (c == 'P') {
            take(BootCommand::Kind::program, 1);
            continue;
        }
        if (c == 'R') {
            const Match restart = match(rest, restartText);
            if (restart == Match::whole) {
                take(BootCommand::Kind::restart, restartText.size());
                continue;
            }
            // An "R" that is not a prefix of "RST", or that is still unfinished at flush, falls
            // through and is skipped as a stray byte.
            if (restart == Match::partial && !quiet) break;
        }
        if (c == 'S') {
            // Fewer than four characters hide the byte count. At flush, the fragment is still
            // passed on as a record so the bootloader can answer it as malformed.
            if (rest.size() < 4) {
                if (quiet) take(BootCommand::Kind::record, rest.size());
                break;
            }
            const auto high = hex_digit(rest[2]);
            const auto low = hex_digit(rest[3]);
            if (!high || !low) {
                take(BootCommand::Kind::record, 4);  // malformed: answered as such
                continue;
            }
            // The count covers address, data and checksum in hex pairs, e.g. S1 with count 0x13
            // spans 4 + 38 = 42 characters.
            const auto length = static_cast<std::size_t>(4 + 2 * (*high * 16 + *low));
            if (rest.size() < length) {
                if (quiet) take(BootCommand::Kind::record, rest.size());
                break;
            }
            take(BootCommand::Kind::record, length);
            continue;
        }
        ++at;
        ++skipped_;
    }
    // Consumed bytes are erased once at the end instead of per command, keeping `at` valid
    // throughout the loop.
    buffer_.erase(0, at);
}

}  // namespace talvern::sim

/*
 * Reads a file byte by byte through a buffered C stream and splits it into lines at CR, CR LF or
 * LF. offset_ grows with each byte consumed, so a later reader can seek to where the next line
 * begins. Any failure stores an error text, and every call after that returns false.
 */
#include "core/download/srec_lines.h"

#include <cerrno>
#include <cstring>

namespace talvern {

namespace {

// S-record lines are short: a small buffer keeps opening a file for one
// line cheap.
constexpr std::size_t bufferSize = 1024;

}  // namespace

SrecLineReader::SrecLineReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) {
        fail();
        return;
    }
    std::setvbuf(file_.get(), nullptr, _IOFBF, bufferSize);
}

// seek and next clear errno before their stdio calls, so a stale value is not reported; with errno
// at 0 a generic text is used.
void SrecLineReader::fail() { error_ = errno != 0 ? std::strerror(errno) : "the file could not be read"; }

bool SrecLineReader::seek(std::int64_t offset) {
    if (!ok()) return false;
    errno = 0;
    if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        fail();
        return false;
    }
    offset_ = offset;
    return true;
}

bool SrecLineReader::next(std::string& line) {
    if (!ok()) return false;
    line.clear();
    std::FILE* file = file_.get();
    errno = 0;
    int c = std::getc(file);
    if (c == EOF) {
        if (std::ferror(file)) fail();
        return false;
    }
    for (; c != EOF; c = std::getc(file)) {
        ++offset_;
        if (c == '\n') return true;
        // A lone CR ends the line; the byte after it is pushed back uncounted, so the next line
        // starts with it.
        if (c == '\r') {
            const int after = std::getc(file);
            if (after == '\n') {
                ++offset_;
            } else if (after != EOF) {
                std::ungetc(after, file);
            }
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without a terminator is still returned as a line.
    if (std::ferror(file)) {
        fail();
        return false;
    }
    return true;
}

}  // namespace talvern

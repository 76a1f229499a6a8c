#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace talvern {

// Reads a file forward, one line at a time. A line ends at CR, CR LF or LF;
// the terminator is not part of it. Bytes are kept as they are.
class SrecLineReader {
public:
    explicit SrecLineReader(const std::string& path);

    // False once opening, seeking or reading has failed; error() says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Goes on from `offset` bytes into the file.
    bool seek(std::int64_t offset);
    // The next line, or false at the end of the file or on failure.
    bool next(std::string& line);
    // Where the next line starts.
    std::int64_t offset() const { return offset_; }

private:
    void fail();

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::int64_t offset_ = 0;
    std::string error_;
};

}  // namespace talvern

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/platform/serial_port.h"

namespace talvern::sim {

// The requests a running hub understands.
enum class RequestKind {
    identify,         // code 0
    reset,            // code 1
    systemWrite,      // code 2
    portWrite,        // code 3
    systemRead,       // code 4
    portRead,         // code 5
    portDebugRead,    // code 8
    flashWrite,       // code 9
    swDownload,       // code 12
    preProbe,         // code 13
    enterBootloader,  // the four letters "ENTR"
};

struct Request {
    RequestKind kind;
    Bytes frame;  // the whole request, checksum included
};

// Name of a request for traces.
std::string request_name(RequestKind kind);

// Splits the byte stream from the console into requests. A frame is known by
// its code byte, which fixes its length; it counts only when its checksum
// holds. Bytes that start no valid frame are skipped one at a time, so the
// decoder finds its way back after noise. The result does not depend on how
// the stream is cut into chunks.
class RequestDecoder {
public:
    std::vector<Request> feed(const Bytes& bytes);
    // The line has gone quiet: a fragment that is still waiting for the rest
    // will never be whole, so its first byte is skipped and the rest read again.
    std::vector<Request> flush();
    // Bytes are held waiting for the rest of a frame.
    bool pending() const { return !buffer_.empty(); }
    // Bytes skipped so far.
    std::size_t skipped() const { return skipped_; }

private:
    void parse(std::vector<Request>& out);

    Bytes buffer_;
    std::size_t skipped_ = 0;
};

}  // namespace talvern::sim

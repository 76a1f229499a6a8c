#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/platform/serial_port.h"

namespace talvern::sim {

// What the console sends to the bootloader. Commands come without line ends.
struct BootCommand {
    enum class Kind { enter, erase, program, restart, record };
    Kind kind;
    std::string text;  // the characters received
};

// Splits the bootloader's input into commands: "ENTR", "E", "P", "RST" and
// S-records, whose length follows from their byte count. Line ends and
// blanks between commands are skipped, as is anything else that starts no
// command. A lone "E" may still grow into "ENTR": it counts as an erase
// once another byte shows it does not, or when the line goes quiet (`flush`).
class BootDecoder {
public:
    std::vector<BootCommand> feed(const Bytes& bytes);
    std::vector<BootCommand> flush();
    bool pending() const { return !buffer_.empty(); }
    std::size_t skipped() const { return skipped_; }

private:
    void parse(std::vector<BootCommand>& out, bool quiet);

    std::string buffer_;
    std::size_t skipped_ = 0;
};

}  // namespace talvern::sim

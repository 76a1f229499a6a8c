#pragma once

#include <filesystem>
#include <string>

namespace talvern::sim {

// A new pseudo-terminal whose slave side is published under a path of our
// choosing as a symbolic link, set to raw 19200 8N1. The link goes away with
// the object.
class PseudoTerminal {
public:
    // Throws std::system_error when no pseudo-terminal can be made or the link
    // cannot be placed (an existing file that is not a link is never replaced).
    explicit PseudoTerminal(std::filesystem::path link);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The master side, non-blocking.
    int fd() const { return master_; }
    const std::string& slave_path() const { return slave_path_; }

private:
    std::filesystem::path link_;
    std::string slave_path_;
    int master_ = -1;
};

}  // namespace talvern::sim

/*
 * Gives each platform its own folder under the system temporary directory, named from the process
 * id and a counter, and deletes that folder with its contents on destruction.
 */
#include "sim/virtual/virtual_platform.h"

#include <unistd.h>

#include <atomic>

namespace talvern::sim {

VirtualPlatform::VirtualPlatform(double start_of_day) : loop(start_of_day) {
    // The shared atomic counter keeps apart the folders of platforms made in one process.
    static std::atomic<int> counter{0};
    folder = std::filesystem::temp_directory_path() /
             ("talvern-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
}

VirtualPlatform::~VirtualPlatform() {
    std::error_code ignored;
    // Removal errors are ignored so destruction cannot throw.
    std::filesystem::remove_all(folder, ignored);
}

Platform VirtualPlatform::platform() {
    return Platform{loop, serial, snmp, scanner, mibs, host, profile, windows, folder.string(), {}, {}, log};
}

}  // namespace talvern::sim

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/platform/serial_port.h"
#include "sim/boot/boot_decoder.h"

namespace talvern::sim {

// The hub's bootloader: a short ASCII dialogue. Every answer starts with "T"
// and ends with CR LF.
//   ENTR -> TPE                 (ready)
//   E    -> TOE, after the erase time TE, then TPE
//   P    -> TOP                 (records are accepted from now on)
//   S0/S1/S2/S3/S5/S6 record -> T*, S7/S8/S9 -> TP (end of image)
//   RST  -> no answer; the hub restarts
// A record with a wrong checksum gets TC, a malformed one TF, a record
// before P (or after the end of the image) TN.
class Bootloader {
public:
    using Micros = std::int64_t;
    struct Hooks {
        std::function<void(const std::string&)> send;
        std::function<void(Micros, std::function<void()>)> schedule;
        std::function<void()> restart;
    };

    Bootloader(Hooks hooks, Micros erase_time) : hooks_(std::move(hooks)), erase_time_(erase_time) {}

    // Starts the bootloader and announces it with TPE.
    void start();
    // Handles one command of the dialogue.
    void handle(const BootCommand& command);

    // The image received since the last erase: address -> byte.
    const std::map<std::uint32_t, std::uint8_t>& image() const { return image_; }
    // An erase has run, so the firmware that was there is gone.
    bool erased() const { return erased_; }
    // The end-of-image record has been received since the last erase.
    bool complete() const { return complete_; }

private:
    enum class State { ready, erasing, programming, finished };
    void handle_record(const std::string& text);

    Hooks hooks_;
    Micros erase_time_;
    State state_ = State::ready;
    unsigned erase_generation_ = 0;  // a later ENTR or erase makes an earlier erase's answers void
    std::map<std::uint32_t, std::uint8_t> image_;
    bool erased_ = false;
    bool complete_ = false;
};

}  // namespace talvern::sim

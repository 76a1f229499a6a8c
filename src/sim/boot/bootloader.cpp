/*
 * Plays the hub's side of the bootloader dialogue. handle receives decoded commands and answers
 * through hooks.send; erase delays go through hooks.schedule and a restart through hooks.restart.
 * state_ decides which commands are accepted. erase_generation_ lets scheduled erase callbacks
 * find out that a later ENTR, erase or RST has made them stale. The received image builds up in an
 * address-to-byte map.
 */
#include "sim/boot/bootloader.h"

#include "sim/boot/srecord.h"

namespace talvern::sim {

namespace {

constexpr Bootloader::Micros announcePause = 2'000;  // between TE and TPE

}  // namespace

void Bootloader::start() {
    state_ = State::ready;
    // Bumping the generation stops a pending erase from later sending TE or TPE over this
    // announcement.
    ++erase_generation_;
    hooks_.send("TPE\r\n");
}

void Bootloader::handle(const BootCommand& command) {
    // While erasing, only RST gets through; every other command is dropped without an answer.
    if (state_ == State::erasing && command.kind != BootCommand::Kind::restart) return;  // busy erasing
    switch (command.kind) {
        case BootCommand::Kind::enter: start(); return;
        case BootCommand::Kind::erase: {
            state_ = State::erasing;
            // The image and the completion flag are cleared at once, before the erase time has
            // passed.
            image_.clear();
            erased_ = true;
            complete_ = false;
            hooks_.send("TOE\r\n");
            // Each callback captures this generation and goes silent once it has changed;
            // otherwise TE follows after erase_time_, then TPE after announcePause, and the state
            // returns to ready.
            const unsigned generation = ++erase_generation_;
            hooks_.schedule(erase_time_, [this, generation] {
                if (generation != erase_generation_) return;
                hooks_.send("TE\r\n");
                hooks_.schedule(announcePause, [this, generation] {
                    if (generation != erase_generation_) return;
                    state_ = State::ready;
                    hooks_.send("TPE\r\n");
                });
            });
            return;
        }
        case BootCommand::Kind::program:
            state_ = State::programming;
            hooks_.send("TOP\r\n");
            return;
        case BootCommand::Kind::record: handle_record(command.text); return;
        case BootCommand::Kind::restart:
            ++erase_generation_;
            state_ = State::ready;
            hooks_.restart();
            return;
    }
}

void Bootloader::handle_record(const std::string& text) {
    // Records in ready, erasing-free or finished state are refused, so anything after the end
    // record gets TN until a new P.
    if (state_ != State::programming) {
        hooks_.send("TN\r\n");
        return;
    }
    const SRecordParse parsed = parse_srecord(text);
    if (parsed.error == SRecordError::checksum) {
        hooks_.send("TC\r\n");
        return;
    }
    if (parsed.error == SRecordError::format) {
        hooks_.send("TF\r\n");
        return;
    }
    const SRecord& record = parsed.record;
    if (record.is_termination()) {
        state_ = State::finished;
        complete_ = true;
        hooks_.send("TP\r\n");
        return;
    }
    if (record.is_data()) {
        // Data bytes go to consecutive addresses from the record's address, and a later record
        // overwrites earlier bytes; S0, S5 and S6 are acknowledged but store nothing.
        for (std::size_t i = 0; i < record.data.size(); ++i)
            image_[record.address + static_cast<std::uint32_t>(i)] = record.data[i];
    }
    hooks_.send("T*\r\n");
}

}  // namespace talvern::sim

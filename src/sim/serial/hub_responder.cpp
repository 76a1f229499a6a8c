/*
 * Plays the hub on the serial line. receive brings the model up to the current time and feeds
 * bytes one at a time to the request decoder or the boot decoder, whichever mode_ selects. Decoded
 * requests are answered from the model through reply, which schedules put_on_line, where the fault
 * injector decides what reaches io_. Every deferred action goes through later, and its weak
 * pointer to alive_ makes actions still queued in io_ do nothing once the responder is gone.
 * Entering the bootloader or finishing a restart starts the affected decoders afresh.
 */
#include "sim/serial/hub_responder.h"

#include "sim/serial/reply_encoder.h"
#include "sim/serial/write_requests.h"

namespace talvern::sim {

namespace {

std::string boot_command_name(BootCommand::Kind kind) {
    switch (kind) {
        case BootCommand::Kind::enter: return "boot ENTR";
        case BootCommand::Kind::erase: return "boot E";
        case BootCommand::Kind::program: return "boot P";
        case BootCommand::Kind::restart: return "boot RST";
        case BootCommand::Kind::record: return "boot record";
    }
    return "boot";
}

}  // namespace

HubResponder::HubResponder(HubModel& hub, HubIo& io, const ResponderOptions& options)
    : hub_(hub),
      io_(io),
      options_(options),
      faults_(options.faults),
      bootloader_(Bootloader::Hooks{
                      [this](const std::string& text) {
                          // Bootloader text is traced under its first line, up to a carriage
                          // return, but sent whole.
                          put_on_line("boot " + text.substr(0, text.find('\r')), Bytes(text.begin(), text.end()));
                      },
                      [this](HubIo::Micros delay, std::function<void()> action) { later(delay, std::move(action)); },
                      [this] { restart(); }},
                  options.erase_time),
      mode_(options.start_in_bootloader ? Mode::bootloader : Mode::application),
      needs_programming_(options.needs_programming) {}

void HubResponder::later(HubIo::Micros delay, std::function<void()> action) {
    // The weak pointer expires with the responder, so a timer that fires after destruction skips
    // the action instead of using a dangling this.
    io_.schedule(delay, [alive = std::weak_ptr<bool>(alive_), action = std::move(action)] {
        if (!alive.expired()) action();
    });
}

void HubResponder::trace(TraceEntry::Kind kind, const std::string& what, const Bytes& bytes) {
    if (trace_) trace_({io_.now(), kind, what, bytes});
}

void HubResponder::receive(const Bytes& bytes) {
    hub_.advance_to(io_.now());
    // Any new chunk makes an earlier quiet-line check stale, because that check acts only if the
    // generation is unchanged.
    ++input_generation_;
    // Byte by byte, so that what follows a switch to or from the bootloader goes to the new reader.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Bytes that arrive during a restart are traced as a note and dropped, along with the rest
        // of the chunk.
        if (mode_ == Mode::restarting) {
            trace(TraceEntry::Kind::note, "ignored while restarting",
                  Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()));
            break;
        }
        if (mode_ == Mode::bootloader) {
            run(boot_commands_.feed({bytes[at]}));
        } else {
            run(requests_.feed({bytes[at]}));
        }
    }
    after_input();
}

void HubResponder::run(const std::vector<Request>& requests) {
    for (const Request& request : requests) {
        // A request may switch the mode, for example SW Download into the bootloader; the rest of
        // this batch is then left unanswered.
        if (mode_ != Mode::application) return;
        trace(TraceEntry::Kind::received, request_name(request.kind), request.frame);
        answer(request);
    }
}

void HubResponder::run(const std::vector<BootCommand>& commands) {
    for (const BootCommand& command : commands) {
        if (mode_ != Mode::bootloader) return;
        trace(TraceEntry::Kind::received, boot_command_name(command.kind),
              Bytes(command.text.begin(), command.text.end()));
        bootloader_.handle(command);
    }
}

// Reports skipped noise, and arranges for a fragment to be dropped once the line goes quiet.
void HubResponder::after_input() {
    // skipped_reported_ is kept equal to this sum whenever a decoder is replaced, so the
    // difference counts only bytes skipped since the last note.
    const std::size_t skipped = requests_.skipped() + boot_commands_.skipped();
    if (skipped != skipped_reported_) {
        trace(TraceEntry::Kind::note, "skipped " + std::to_string(skipped - skipped_reported_) + " byte(s)");
        skipped_reported_ = skipped;
    }
    if (!requests_.pending() && !boot_commands_.pending()) return;
    const unsigned generation = input_generation_;
    // Example: two bytes of a frame, then 20 ms with no input. The check finds the generation
    // unchanged, flushes the decoder of the current mode, runs what the flush returns and reports
    // any bytes it skipped. A chunk that arrives first cancels the check.
    later(options_.quiet_time, [this, generation] {
        if (generation != input_generation_) return;
        hub_.advance_to(io_.now());
        if (mode_ == Mode::bootloader) run(boot_commands_.flush());
        if (mode_ == Mode::application) run(requests_.flush());
        after_input();
    });
}

void HubResponder::answer(const Request& request) {
    const std::string name = request_name(request.kind);
    const Bytes& frame = request.frame;
    const HubIo::Micros delay = options_.reply_delay;
    switch (request.kind) {
        case RequestKind::identify: reply(name, encode_identify(hub_, options_.identify_byte), delay); return;
        case RequestKind::preProbe:
            // A hub does not answer it; a foreign device echoes it.
            if (options_.answer_pre_probe) reply(name, frame, delay);
            return;
        case RequestKind::systemRead: reply(name, encode_system_read(hub_), delay); return;
        // frame[1] is handed to the encoder as the port, exactly as received.
        case RequestKind::portRead: reply(name, encode_port_read(hub_, frame[1]), delay); return;
        case RequestKind::portDebugRead: reply(name, encode_port_debug(hub_, frame[1]), delay); return;
        case RequestKind::systemWrite:
            apply_system_write(hub_, frame);
            reply(name, encode_ack(0x02), delay);
            return;
        case RequestKind::portWrite: {
            const bool applied = apply_port_write(hub_, frame);
            reply(name, encode_ack(0x03, applied ? ackDone : ackRefused), delay);
            return;
        }
        case RequestKind::flashWrite:
            // 'S' saves the settings; 'T' restores factory defaults and restarts; any other byte
            // is refused.
            if (frame[1] == 'S') {
                hub_.save_to_flash();
                reply(name, encode_ack(0x09), delay);
            } else if (frame[1] == 'T') {
                hub_.restore_factory_defaults();
                reply(name, encode_ack(0x09), delay);
                // The ack is already queued with reply_delay, and queued sends do not look at
                // mode_, so it still goes out while the hub is silent after the restart.
                restart();
            } else {
                reply(name, encode_ack(0x09, ackRefused), delay);
            }
            return;
        case RequestKind::reset: {
            // The hub resets only when bytes 1 to 5 spell RESET; otherwise the request is refused
            // and the hub keeps running.
            const bool proper = Bytes(frame.begin() + 1, frame.begin() + 6) == Bytes{'R', 'E', 'S', 'E', 'T'};
            reply(name, encode_ack(0x01, proper ? ackDone : ackRefused), delay);
            if (proper) restart();
            return;
        }
        case RequestKind::swDownload:
            reply(name, encode_download_report(options_.download_report_with_status), delay);
            // The mode changes at once so the next bytes go to the boot decoder. The bootloader
            // announces itself only after boot_announce_delay, and not at all if the mode has left
            // the bootloader meanwhile.
            enter_bootloader();
            later(options_.boot_announce_delay, [this] {
                if (mode_ == Mode::bootloader) bootloader_.start();
            });
            return;
        case RequestKind::enterBootloader:
            // Unlike SW Download, no answer is sent and the bootloader starts at once.
            enter_bootloader();
            bootloader_.start();
            return;
    }
}

void HubResponder::enter_bootloader() {
    mode_ = Mode::bootloader;
    boot_commands_ = BootDecoder{};
    // The fresh boot decoder has skipped nothing, so this keeps skipped_reported_ equal to the
    // summed count and no false skipped note appears.
    skipped_reported_ = requests_.skipped();
    trace(TraceEntry::Kind::note, "bootloader");
}

void HubResponder::reply(const std::string& what, const Bytes& bytes, HubIo::Micros delay) {
    // what and bytes are captured by value, since the caller's copies may be gone when the action
    // runs.
    later(delay, [this, what, bytes] { put_on_line(what, bytes); });
}

void HubResponder::put_on_line(const std::string& what, const Bytes& bytes) {
    FaultInjector::Plan plan = faults_.plan(bytes, io_.now());
    for (const std::string& fault : plan.faults) trace(TraceEntry::Kind::note, what + " " + fault, bytes);
    HubIo::Micros at = 0;
    for (FaultInjector::Chunk& chunk : plan.chunks) {
        at += chunk.delay;
        // at sums the delays, so each chunk's time counts from the first. A chunk at 0 is written
        // now, before any later chunk.
        if (at == 0) {
            trace(TraceEntry::Kind::sent, what, chunk.bytes);
            io_.write(chunk.bytes);
            continue;
        }
        later(at, [this, what, bytes = std::move(chunk.bytes)] {
            trace(TraceEntry::Kind::sent, what, bytes);
            io_.write(bytes);
        });
    }
    // In a restart plan, the only chunk has already been written, so the cut-off reply is on the
    // line before the hub goes silent.
    if (plan.restart) restart();
}

// The hub restarts: silent for a while, settings from flash, then the
// telemetry; without valid firmware it stays in the bootloader.
void HubResponder::restart() {
    // The bootloader's state decides validity only after it has erased the firmware: complete
    // programming clears needs_programming_, and an erase without it sets it.
    if (bootloader_.erased()) needs_programming_ = !bootloader_.complete();
    mode_ = Mode::restarting;
    hub_.reset();
    trace(TraceEntry::Kind::note, "restarting");
    // After restart_time the model is advanced to now and reset again. The decoders start empty,
    // so bytes from before the restart cannot join later ones, and the mode follows
    // needs_programming_.
    later(options_.restart_time, [this] {
        hub_.advance_to(io_.now());
        hub_.reset();
        requests_ = RequestDecoder{};
        boot_commands_ = BootDecoder{};
        skipped_reported_ = 0;
        mode_ = needs_programming_ ? Mode::bootloader : Mode::application;
        // The telemetry goes through put_on_line, so the configured faults apply to it too,
        // including a restart that starts the cycle again.
        put_on_line("Telemetry", encode_telemetry(hub_, needs_programming_));
    });
}

}  // namespace talvern::sim

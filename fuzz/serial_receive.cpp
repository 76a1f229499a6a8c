// Chunks of any bytes, cut anywhere and spaced by any time, reach the
// console's serial receive handler in every link mode and with every
// combination of the flags it reads. Whatever arrives, the console writes
// only whole, well-formed requests, and never asks for a port index the hub
// does not have.
#include <fuzzer/FuzzedDataProvider.h>

#include "check.h"
#include "core/app/wiring.h"
#include "core/console/console.h"
#include "core/download/download_session_writer.h"
#include "core/serial/receive.h"
#include "core/serial/serial_link_writer.h"
#include "core/serial/transport.h"
#include "sim/serial/request_decoder.h"
#include "sim/virtual/virtual_platform.h"

namespace {

using namespace talvern;

void set_flags(FuzzedDataProvider& in, LinkState& state) {
    state.link_mode = in.PickValueInArray({LinkType::none, LinkType::serial, LinkType::snmp});
    DownloadSessionWriter download(state.download);
    download.set_prompt_showing(in.ConsumeBool());
    download.set_active(in.ConsumeBool());
    state.link_watch_paused = in.ConsumeBool();
}

void append_checksum(Bytes& frame) {
    unsigned sum = 0;
    for (const std::uint8_t byte : frame) sum += byte;
    frame.push_back(static_cast<std::uint8_t>(sum >> 8 & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
}

void check_written(sim::VirtualSerialPort& port) {
    sim::RequestDecoder decoder;
    for (const sim::Request& request : decoder.feed(port.take_written())) {
        if (request.kind == sim::RequestKind::portRead || request.kind == sim::RequestKind::portDebugRead)
            check(request.frame[1] < portCount, "a port read names a port the hub has");
    }
    check(decoder.skipped() == 0 && !decoder.pending(), "every byte written belongs to a well-formed request");
}

// Chunks, flag changes, receive events and time, as the input says.
void feed(FuzzedDataProvider& in, sim::VirtualPlatform& rig, Console& console) {
    LinkState& state = console.state;
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0: {
                Bytes chunk = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 64));
                // Often a frame whose checksum holds, so that replies get past the test.
                if (in.ConsumeBool()) append_checksum(chunk);
                // Either the console's own threshold decides, or the whole
                // chunk arrives as one event.
                if (in.ConsumeBool()) rig.serial.set_rthreshold(static_cast<int>(chunk.size()));
                rig.serial.send_to_console(chunk);
                rig.loop.run_for(static_cast<sim::VirtualEventLoop::Micros>(chunk.size() + 1) *
                                 sim::VirtualSerialPort::byteTime);
                break;
            }
            case 1: set_flags(in, state); break;
            case 2: serial_receive(console); break;
            default: rig.loop.run_for(in.ConsumeIntegralInRange(0, 7'000'000)); break;
        }
        check_written(rig.serial);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    sim::VirtualPlatform rig;
    Console console{rig.platform()};
    wire_console(console);
    LinkState& state = console.state;

    if (in.ConsumeBool()) open_serial_port(console);
    set_flags(in, state);
    state.connection_type = in.ConsumeBool() ? LinkType::snmp : LinkType::serial;
    if (in.ConsumeBool()) SerialLinkWriter(state.serial_link).hold();
    for (const Request request : {Request::system_write, Request::flash_write, Request::port_write,
                                  Request::system_read, Request::port_read, Request::port_debug_read})
        if (in.ConsumeBool()) SerialLinkWriter(state.serial_link).ask(request);
    if (in.ConsumeBool()) SerialLinkWriter(state.serial_link).start_single_shot();
    if (in.ConsumeBool()) SerialLinkWriter(state.serial_link).ask_reset();
    SerialLinkWriter(state.serial_link).set_flash_write_save(in.ConsumeBool());
    state.settings_reload_pending = in.ConsumeBool();
    SerialLinkWriter(state.serial_link).set_port_read_index(in.ConsumeIntegralInRange<std::uint8_t>(0, portCount));
    SerialLinkWriter(state.serial_link).set_port_write_index(in.ConsumeIntegral<std::uint8_t>());
    const auto loaded = in.ConsumeIntegral<std::uint32_t>();
    for (std::size_t p = 0; p < state.port_settings_loaded.size(); ++p)
        state.port_settings_loaded[p] = loaded >> p & 1U;
    console.main.Interval_Update.set_value(in.ConsumeBool() ? vbChecked : vbUnchecked);

    // A silent line brings the unit-disconnected dialog: the operator waits
    // and continues a few times, then leaves it open, which ends the input.
    for (int i = 0; i < 8; ++i)
        rig.host.on_modal("DisConnectDialog", [&console] { console.disconnect.Command1.click(); });
    try {
        feed(in, rig, console);
    } catch (const std::runtime_error& unanswered) {
        check(std::string(unanswered.what()).starts_with("the script left"), unanswered.what());
    }
    return 0;
}

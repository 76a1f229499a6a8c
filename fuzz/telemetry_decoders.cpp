// The three reply decoders on buffers of any length and for any port index,
// with or without the hub's settings being reloaded.
#include <fuzzer/FuzzedDataProvider.h>

#include "core/app/wiring.h"
#include "core/console/console.h"
#include "core/serial/reply_readings.h"
#include "sim/virtual/virtual_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvern;
    FuzzedDataProvider in(data, size);
    sim::VirtualPlatform rig;
    Console console{rig.platform()};
    wire_console(console);
    LinkState& state = console.state;

    const int decoder = in.ConsumeIntegralInRange(0, 2);
    // Half the time any int, so indices far out of range reach the decoders; otherwise -1 to
    // portCount, the edges of the valid range.
    const int port = in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-1, portCount);
    state.settings_reload_pending = in.ConsumeBool();
    const auto loaded = in.ConsumeIntegral<std::uint32_t>();
    // Port p's loaded flag takes bit p of the drawn number.
    for (std::size_t p = 0; p < state.port_settings_loaded.size(); ++p)
        state.port_settings_loaded[p] = loaded >> p & 1U;
    // The reply is everything left over, so it can be empty.
    const Bytes reply = in.ConsumeRemainingBytes<std::uint8_t>();

    switch (decoder) {
        case 0: show_system_read(console, reply); break;
        case 1: show_port_read(console, port, reply); break;
        default: show_port_debug_read(console, port, reply); break;
    }
    return 0;
}

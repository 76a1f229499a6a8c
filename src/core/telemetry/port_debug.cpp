#include "core/console/console.h"
#include "core/telemetry/decoders.h"
#include "core/telemetry/number_text.h"
#include "core/telemetry/reply_fields.h"

namespace talvern {

void decode_port_debug(Console& console, int port) {
    if (!reply_usable(console, portDebugFields, port)) return;
    const Bytes& reply = console.state.decode_frame;
    MainForm& form = console.main;
    const auto p = static_cast<std::size_t>(port);
    form.PORT_DISC_R[p].set_caption(shortest_text(static_cast<float>(word_at(reply, 3)) * 2.0F));
    form.PORT_CLASS_1[p].set_caption(shortest_text(static_cast<float>(word_at(reply, 11)) / 10.0F));
}

}  // namespace talvern

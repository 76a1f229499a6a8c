#include "core/link/identify.h"

#include "core/state/link_constants.h"

namespace talvern {

namespace {

// A request of its code alone: the checksum is the code itself, high byte 0.
Bytes code_only_frame(RequestCode code) { return {code, 0x00, code}; }

}  // namespace

Bytes identify_frame() { return code_only_frame(codeIdentify); }

Bytes pre_probe_frame() { return code_only_frame(codePreProbe); }

bool is_hub_reply(const Bytes& reply) {
    return reply.size() >= 4 && (reply[3] == hubIdentity || reply[3] == hubIdentityAlternative);
}

}  // namespace talvern

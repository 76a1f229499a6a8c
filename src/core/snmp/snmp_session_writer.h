/*
 * Gives the SNMP cycle write access to an SnmpSession through one setter per field, while holding
 * a reference to it; request() hands out the session's request to be edited in place.
 */
#pragma once

#include <cstddef>

#include "core/state/snmp_session.h"

namespace talvern {

// The SNMP cycle's hold on its session: the one way its bookkeeping changes.
class SnmpSessionWriter {
public:
    explicit SnmpSessionWriter(SnmpSession& session) : s_(session) {}

    void set_action(SnmpAction action) { s_.action_ = action; }
    void set_action_pending(bool pending) { s_.action_pending_ = pending; }
    void set_batch_active(bool active) { s_.batch_active_ = active; }
    void set_pass(int pass) { s_.pass_ = pass; }
    void set_firmware_byte(int value) { s_.firmware_byte_ = value; }
    void set_port(int port) { s_.port_ = port; }
    void set_description_port(int port) { s_.description_port_ = port; }
    // `port` indexes port_matches_ directly, so it must lie inside that array.
    void set_port_match(std::size_t port, bool matches) { s_.port_matches_[port] = matches; }
    void set_reply_arrived(bool arrived) { s_.reply_arrived_ = arrived; }
    SnmpRequest& request() { return s_.request_; }

private:
    // A reference: the writer must not outlive the session it was built on.
    SnmpSession& s_;
};

}  // namespace talvern

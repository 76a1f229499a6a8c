#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/platform/snmp_manager.h"
#include "core/state/snmp_action.h"

namespace talvern {

class SnmpSessionWriter;

// The SNMP cycle over the hub's objects and the action it carries out for the
// operator. Anyone may ask for an action or a fresh cycle; the cycle's own
// bookkeeping is written by the SNMP folder alone.
class SnmpSession {
public:
    // Queues `action` for the next port pass.
    void queue(SnmpAction action) {
        action_ = action;
        action_pending_ = true;
    }
    // Queues the write of port `port`'s description.
    void queue_description(int port) {
        description_port_ = port;
        queue(SnmpAction::port_description);
    }
    // The queued action is dropped.
    void drop_action() { action_pending_ = false; }
    // The next pass reads the system objects, the one after it the ports.
    void restart_cycle() { pass_ = 0; }
    // The port-enable batch ends where it stands.
    void end_batch() { batch_active_ = false; }
    // Ports 0 to `ports` - 1 no longer count as matching their boxes.
    void clear_port_matches(int ports) { std::fill_n(port_matches_.begin(), ports, false); }

    bool action_pending() const { return action_pending_; }
    SnmpAction action() const { return action_; }
    bool batch_active() const { return batch_active_; }
    // 1: the next pass reads the system objects; 2: the ports.
    int pass() const { return pass_; }
    // The firmware byte of the last system pass: port passes follow only a non-zero one.
    int firmware_byte() const { return firmware_byte_; }
    // The port the pass is at; -1 in a system pass.
    int port() const { return port_; }
    // The main window's one request, reused.
    const SnmpRequest& request() const { return request_; }
    // The port SnmpAction::port_description writes.
    int description_port() const { return description_port_; }
    // Each port's enable state as read equals its box.
    const std::array<bool, 31>& port_matches() const { return port_matches_; }
    // The manager has answered since the request went out.
    bool reply_arrived() const { return reply_arrived_; }

private:
    friend class SnmpSessionWriter;

    bool action_pending_ = false;
    SnmpAction action_ = SnmpAction::none;
    bool batch_active_ = false;
    int pass_ = 0;
    int firmware_byte_ = 0;
    int port_ = -1;
    SnmpRequest request_;
    int description_port_ = 0;
    std::array<bool, 31> port_matches_{};
    bool reply_arrived_ = false;
};

}  // namespace talvern

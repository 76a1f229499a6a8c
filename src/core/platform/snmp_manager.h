#pragma once

#include <functional>
#include <string>

#include "core/platform/snmp_endpoint.h"

namespace talvern {

enum SnmpRequestType : int { snmpGet = 32, snmpSet = 35 };
enum SnmpValueType : int { snmpInteger = 1, snmpText = 2 };

// The one request object of a manager, reused for every exchange.
struct SnmpRequest {
    std::string community;
    int request_type = snmpGet;
    std::string identifier;  // numeric object identifier with its instance
    int value_type = snmpInteger;
    std::string value;  // written for sets; holds the answer after a get
    int error_status = 0;

    void clear() { *this = SnmpRequest{}; }
};

struct SnmpSendResult {
    bool ok = true;      // false: the exchange itself failed (no answer, socket error)
    std::string reason;  // for the log or the operator
};

// An SNMP manager: sends one request at a time to one agent.
class SnmpManager {
public:
    virtual ~SnmpManager() = default;

    virtual SnmpSendResult open() = 0;
    virtual void close() = 0;
    virtual void set_timeout_ms(int ms) = 0;
    virtual void set_agent(const std::string& dotted_address) = 0;
    virtual std::string agent() const = 0;
    // The agents' port and protocol for the exchanges that follow.
    virtual void set_endpoint(const SnmpEndpoint&) {}

    // Sends `request` to the agent and returns at the latest after the
    // time-out. When the agent answered, the reply handler has run and the
    // answer is in `request.value` / `request.error_status`.
    virtual SnmpSendResult send(SnmpRequest& request) = 0;
    virtual void set_on_reply(std::function<void()> handler) = 0;
};

// The MIB store shared by all managers.
class MibStore {
public:
    virtual ~MibStore() = default;
    virtual bool load_mib(const std::string& path) = 0;
    // The numeric identifier of a named object ("" when unknown).
    virtual std::string object_identifier(const std::string& name) const = 0;
};

}  // namespace talvern

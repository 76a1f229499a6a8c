#pragma once

#include <functional>
#include <string>

#include "core/platform/snmp_manager.h"

namespace talvern {

class EventLoop;

// The SNMP manager on net-snmp: SNMPv1 (or v2c) gets and sets over UDP, one
// variable per request, no retries of its own. `send` blocks until the
// answer or the time-out, as one blocking wait of `loop` when there is one.
class NetSnmpManager : public SnmpManager {
public:
    // `mib_folder` as for NetSnmpMibStore; `port` is the agents' UDP port.
    explicit NetSnmpManager(const std::string& mib_folder, int port = 161, EventLoop* loop = nullptr);
    ~NetSnmpManager() override;
    NetSnmpManager(const NetSnmpManager&) = delete;
    NetSnmpManager& operator=(const NetSnmpManager&) = delete;

    void set_port(int port);
    int port() const { return port_; }
    void set_version(SnmpVersion version);
    void set_endpoint(const SnmpEndpoint& endpoint) override;

    SnmpSendResult open() override;
    void close() override;
    void set_timeout_ms(int ms) override { timeout_ms_ = ms; }
    void set_agent(const std::string& dotted_address) override { agent_ = dotted_address; }
    std::string agent() const override { return agent_; }
    // A get answered for an object or instance the agent lacks reads as
    // error status 2 (no such name), as in SNMPv1.
    SnmpSendResult send(SnmpRequest& request) override;
    void set_on_reply(std::function<void()> handler) override { on_reply_ = std::move(handler); }

    // The request in flight (the library's callback fills it).
    struct Exchange;

private:
    bool await_response(Exchange& exchange, int max_block_ms);
    SnmpSendResult reach_agent();
    void close_session();

    std::string mib_folder_;
    int port_;
    EventLoop* loop_;
    SnmpVersion version_ = SnmpVersion::v1;
    bool open_ = false;
    int timeout_ms_ = 1000;
    std::string agent_;
    void* session_ = nullptr;  // net-snmp's single session handle
    std::string session_peer_;
    std::function<void()> on_reply_;
};

}  // namespace talvern

#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "core/platform/snmp_scanner.h"
#include "netsnmp/netsnmp_manager.h"

namespace talvern {

// Concurrent SNMP gets on one UDP socket, however many are in flight: each
// get goes out at once under a request identifier of its own; `collect`
// reads what has arrived (net-snmp parses it) and times out the rest.
class NetSnmpScanner : public SnmpScanner {
public:
    // `mib_folder` as for NetSnmpMibStore; `port` is the agents' UDP port.
    explicit NetSnmpScanner(const std::string& mib_folder, int port = 161);
    ~NetSnmpScanner() override;
    NetSnmpScanner(const NetSnmpScanner&) = delete;
    NetSnmpScanner& operator=(const NetSnmpScanner&) = delete;

    void set_version(SnmpVersion version) { version_ = version; }
    void set_endpoint(const SnmpEndpoint& endpoint) override {
        port_ = endpoint.port;
        version_ = endpoint.version;
    }

    void send_get(int tag, const std::string& address, const std::string& community, const std::string& identifier,
                  int timeout_ms) override;
    std::vector<ScanAnswer> collect() override;
    void cancel_all() override;

    // The sockets the scanner holds: one once a get has gone out, else none.
    int socket_count() const { return socket_ < 0 ? 0 : 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        int tag;
        std::string address;
        Clock::time_point deadline;
    };

    bool open_socket();
    void read_answers(std::vector<ScanAnswer>& answers);

    std::string mib_folder_;
    int port_;
    SnmpVersion version_ = SnmpVersion::v1;
    int socket_ = -1;
    long next_request_id_ = 1;
    std::map<long, Pending> pending_;  // request identifier → its get
    std::vector<ScanAnswer> failed_;   // gets that could not be sent
};

}  // namespace talvern

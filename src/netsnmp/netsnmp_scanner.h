#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/platform/snmp_scanner.h"
#include "netsnmp/netsnmp_manager.h"

namespace talvern {

// Concurrent SNMP gets on net-snmp: one session per get in flight, sent
// without waiting; `collect` reads what has arrived and times out the rest.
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

    // The session's answer, from net-snmp's callback.
    struct Pending {
        int tag;
        std::string address;
        ScanAnswer answer;
        bool over = false;
    };

private:
    std::string mib_folder_;
    int port_;
    SnmpVersion version_ = SnmpVersion::v1;
    std::map<void*, Pending*> sessions_;  // net-snmp session handle → its get
    std::vector<ScanAnswer> failed_;      // gets that could not be sent
};

}  // namespace talvern

#pragma once

namespace talvern {

enum class SnmpVersion { v1, v2c };

// Where the agents listen and which protocol they speak.
struct SnmpEndpoint {
    static constexpr int standardPort = 161;
    int port = standardPort;
    SnmpVersion version = SnmpVersion::v1;
    bool operator==(const SnmpEndpoint&) const = default;
};

}  // namespace talvern

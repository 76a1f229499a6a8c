#pragma once

#include <string>
#include <vector>

#include "core/platform/snmp_manager.h"

namespace talvern::sim {

// A MIB store for tests: it knows the objects of talvern.mib once a file
// named talvern.mib has been loaded, as the real store does, and records
// every file it was asked to load. No file is read.
class HubMibStore : public MibStore {
public:
    std::vector<std::string> loaded;

    bool load_mib(const std::string& path) override;
    std::string object_identifier(const std::string& name) const override;

private:
    bool knows_hub_ = false;
};

}  // namespace talvern::sim

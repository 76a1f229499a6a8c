#pragma once

#include "core/state/link_supervision.h"

namespace talvern {

// Link supervision's hold on its state: the one way LinkSupervision changes.
class LinkSupervisionWriter {
public:
    explicit LinkSupervisionWriter(LinkSupervision& supervision) : s_(supervision) {}

    void clear_snmp_failures() { s_.snmp_failures_ = 0; }
    // Returns the count with this failure.
    int count_snmp_failure() { return ++s_.snmp_failures_; }

private:
    LinkSupervision& s_;
};

}  // namespace talvern

#pragma once

namespace talvern {

class LinkSupervisionWriter;

// What link supervision keeps of the link in use; written by the link folder
// alone.
class LinkSupervision {
public:
    // SNMP exchanges of the polling cycle that failed in a row; past four the
    // link is lost.
    int snmp_failures() const { return snmp_failures_; }

private:
    friend class LinkSupervisionWriter;

    int snmp_failures_ = 0;
};

}  // namespace talvern

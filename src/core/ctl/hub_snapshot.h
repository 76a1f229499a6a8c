#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/ctl/status_report.h"

namespace talvern {

class Console;

// What a port is doing, as its mode code tells it.
enum class DetectionStatus {
    off,
    discovery_r,
    discovery_c,
    classification,
    ramp_up,
    ramp_down,
    delivering_power,
    fault,
    unknown,  // no mode read yet
};

// Every status a port reports, `unknown` left out.
constexpr std::array<DetectionStatus, 8> detectionStatuses{DetectionStatus::off,
                                                           DetectionStatus::discovery_r,
                                                           DetectionStatus::discovery_c,
                                                           DetectionStatus::classification,
                                                           DetectionStatus::ramp_up,
                                                           DetectionStatus::ramp_down,
                                                           DetectionStatus::delivering_power,
                                                           DetectionStatus::fault};

// "off", "delivering_power", ...
const char* detection_status_name(DetectionStatus status);
DetectionStatus detection_status(int mode);

// One port after the latest read sweep, in base units.
struct PortSnapshot {
    int number = 0;  // 1 to 24
    bool enabled = false;
    DetectionStatus status = DetectionStatus::unknown;
    int priority = 0;                // 1 critical, 2 high, 3 low, 0 none
    std::optional<int> power_class;  // absent where the link does not carry it
    double power_w = 0;
    double voltage_v = 0;
    double current_a = 0;
    double limit_w = 0;
    double energy_j = 0;  // integrated over the sweeps since the start
    std::string description;

    bool operator==(const PortSnapshot&) const = default;
};

// The hub after the latest read sweep (serial) or port pass (SNMP). While
// the hub does not answer (`up` false) nothing else is held: no reading is
// passed on that the hub is not giving now.
struct HubSnapshot {
    bool up = false;
    std::string name;
    std::string firmware_version;  // "2.3"
    std::string poe_id_version;
    double consumption_w = 0;
    std::optional<double> budget_w;  // absent while the hub reports no limit
    std::vector<PortSnapshot> ports;

    bool operator==(const HubSnapshot&) const = default;
};

// Where the snapshots go (the metrics server). publish() runs on the
// console's thread; whoever reads the snapshot on another thread keeps its
// own copy.
class SnapshotSink {
public:
    virtual ~SnapshotSink() = default;
    virtual void publish(const HubSnapshot& snapshot) = 0;
};

// The snapshot of what the console holds now, with `energy_j` per port
// (index 0 for port 1) and the hub's texts in the output's encoding.
HubSnapshot hub_snapshot(Console& console, const std::vector<double>& energy_j, const OutputText& convert);

}  // namespace talvern

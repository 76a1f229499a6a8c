#pragma once

#include <prometheus/metric_family.h>

#include <vector>

#include "core/ctl/hub_snapshot.h"

namespace talvern::metrics {

// The metrics of one snapshot, as Prometheus families with their help texts.
// A hub that does not answer gives talvern_up 0 and nothing else; a value the
// snapshot does not hold (the class over SNMP, a budget never reported) gives
// no series at all.
std::vector<prometheus::MetricFamily> metric_families(const HubSnapshot& hub);

}  // namespace talvern::metrics

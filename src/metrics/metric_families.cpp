/*
 * Builds the Prometheus metric families for one hub snapshot. metric_families starts with
 * talvern_up and stops there when the hub is down. Otherwise it adds the hub's info, its
 * consumption and, when present, its budget, and then the families from port_families. Each port
 * family holds one series per port, labelled with the port number and built through the gauge and
 * counter helpers. per_port leaves out a port whose value function returns an empty optional,
 * which is how a class the link does not carry ends up with no series.
 */
#include "metrics/metric_families.h"

#include <string>

namespace talvern::metrics {

namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;
using Labels = std::vector<ClientMetric::Label>;

// Labels default to none, which the hub-wide families use.
ClientMetric gauge(double value, Labels labels = {}) {
    ClientMetric metric;
    metric.label = std::move(labels);
    metric.gauge.value = value;
    return metric;
}

ClientMetric counter(double value, Labels labels) {
    ClientMetric metric;
    metric.label = std::move(labels);
    metric.counter.value = value;
    return metric;
}

// The number as decimal text: port 3 gives the label port="3".
Labels port_label(const PortSnapshot& port) { return {{"port", std::to_string(port.number)}}; }

// One gauge family with a series per port, `value` read from each port; a
// port whose `value` gives nothing has no series.
template <typename Value>
MetricFamily per_port(const HubSnapshot& hub, const char* name, const char* help, Value value) {
    // Series follow the order of hub.ports.
    MetricFamily family{name, help, MetricType::Gauge, {}};
    for (const PortSnapshot& port : hub.ports)
        if (const std::optional<double> v = value(port)) family.metric.push_back(gauge(*v, port_label(port)));
    return family;
}

MetricFamily detection_status(const HubSnapshot& hub) {
    MetricFamily family{"talvern_port_detection_status",
                        "The port's operating state, one series per state, 1 for the current one "
                        "(pethPsePortDetectionStatus)",
                        MetricType::Gauge,
                        {}};
    // Each port gets one series per entry of detectionStatuses, 1 for its current status and 0 for
    // all the others, so with N statuses a port gives N series.
    for (const PortSnapshot& port : hub.ports)
        for (const DetectionStatus status : detectionStatuses)
            family.metric.push_back(gauge(port.status == status ? 1 : 0, {{"port", std::to_string(port.number)},
                                                                          {"status", detection_status_name(status)}}));
    return family;
}

std::vector<MetricFamily> port_families(const HubSnapshot& hub) {
    std::vector<MetricFamily> families;
    // Always a value, so every port has a series.
    families.push_back(per_port(hub, "talvern_port_admin_enabled",
                                "1 when the port is switched on, 0 when off (pethPsePortAdminEnable)",
                                [](const PortSnapshot& p) { return std::optional<double>(p.enabled ? 1 : 0); }));
    families.push_back(detection_status(hub));
    families.push_back(per_port(hub, "talvern_port_priority",
                                "The port's power priority: 1 critical, 2 high, 3 low, 0 none "
                                "(pethPsePortPowerPriority)",
                                [](const PortSnapshot& p) { return std::optional<double>(p.priority); }));
    // The one per-port value that can be absent: an empty power_class gives that port no series.
    families.push_back(per_port(
        hub, "talvern_port_power_class",
        "The power class detected on the port, 0 to 4 (6 and 7 are errors); not served "
        "where the link does not carry it (pethPsePortPowerClassifications)",
        [](const PortSnapshot& p) { return p.power_class ? std::optional<double>(*p.power_class) : std::nullopt; }));
    families.push_back(per_port(hub, "talvern_port_power_watts", "Power the port delivers",
                                [](const PortSnapshot& p) { return std::optional<double>(p.power_w); }));
    families.push_back(per_port(hub, "talvern_port_voltage_volts", "Voltage on the port",
                                [](const PortSnapshot& p) { return std::optional<double>(p.voltage_v); }));
    families.push_back(per_port(hub, "talvern_port_current_amperes", "Current the port delivers",
                                [](const PortSnapshot& p) { return std::optional<double>(p.current_a); }));
    families.push_back(per_port(hub, "talvern_port_power_limit_watts", "The port's power limit",
                                [](const PortSnapshot& p) { return std::optional<double>(p.limit_w); }));
    // Energy and info are filled in one loop of their own, not through per_port: energy is a
    // counter family, and info takes a second label.
    MetricFamily energy{"talvern_port_energy_joules_total",
                        "Energy the port delivered since the exporter started, integrated from its power "
                        "readings; time the hub did not answer is not counted",
                        MetricType::Counter,
                        {}};
    MetricFamily info{"talvern_port_info", "The port's description; always 1", MetricType::Gauge, {}};
    for (const PortSnapshot& port : hub.ports) {
        energy.metric.push_back(counter(port.energy_j, port_label(port)));
        // The value is always 1; the description is carried in the label.
        info.metric.push_back(gauge(1, {{"description", port.description}, {"port", std::to_string(port.number)}}));
    }
    families.push_back(std::move(energy));
    families.push_back(std::move(info));
    return families;
}

}  // namespace

std::vector<MetricFamily> metric_families(const HubSnapshot& hub) {
    std::vector<MetricFamily> families;
    families.push_back({"talvern_up",
                        "1 while the hub answers the exporter's reads; 0 while it does not, and the link is "
                        "asked again every few seconds",
                        MetricType::Gauge,
                        {gauge(hub.up ? 1 : 0)}});
    // A hub that does not answer yields talvern_up 0 and nothing else.
    if (!hub.up) return families;
    families.push_back({"talvern_info",
                        "The hub's system name, firmware revision and PoE ID revision; always 1",
                        MetricType::Gauge,
                        {gauge(1, {{"firmware_version", hub.firmware_version},
                                   {"name", hub.name},
                                   {"poe_id_version", hub.poe_id_version}})}});
    families.push_back({"talvern_power_consumption_watts",
                        "Power the unit delivers on all its ports (pethMainPseConsumptionPower)",
                        MetricType::Gauge,
                        {gauge(hub.consumption_w)}});
    // An absent budget leaves out the whole family.
    if (hub.budget_w)
        families.push_back({"talvern_power_budget_watts",
                            "The unit's power limit with both supplies (pethMainPsePower)",
                            MetricType::Gauge,
                            {gauge(*hub.budget_w)}});
    // The port families come last, in the order port_families built them.
    for (MetricFamily& family : port_families(hub)) families.push_back(std::move(family));
    return families;
}

}  // namespace talvern::metrics

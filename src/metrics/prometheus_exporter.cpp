/*
 * Serves hub snapshots to Prometheus. publish replaces the snapshot held by a shared collectable
 * under a mutex. Each scrape copies that snapshot under the same mutex and then builds the
 * families from the copy outside the lock.
 */
#include "metrics/prometheus_exporter.h"

#include <prometheus/collectable.h>
#include <prometheus/exposer.h>

#include <mutex>
#include <stdexcept>

#include "metrics/metric_families.h"

namespace talvern::metrics {

// Holds the latest snapshot for the server's threads.
class SnapshotCollectable : public prometheus::Collectable {
public:
    void set(const HubSnapshot& snapshot) {
        const std::lock_guard<std::mutex> lock(mutex_);
        snapshot_ = snapshot;
    }
    std::vector<prometheus::MetricFamily> Collect() const override {
        HubSnapshot copy;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Only the copy is made under the lock, so publish never waits while families are
            // built.
            copy = snapshot_;
        }
        return metric_families(copy);
    }

private:
    mutable std::mutex mutex_;
    HubSnapshot snapshot_;
};

PrometheusExporter::PrometheusExporter(const std::string& address)
    : collectable_(std::make_shared<SnapshotCollectable>()) {
    try {
        // The second argument runs the server with one thread.
        exposer_ = std::make_unique<prometheus::Exposer>(address, 1);
    } catch (const std::exception& error) {
        // Any failure from the server comes back as runtime_error naming the address.
        throw std::runtime_error("cannot serve metrics at " + address + ": " + error.what());
    }
    exposer_->RegisterCollectable(collectable_);
    const std::vector<int> ports = exposer_->GetListeningPorts();
    // Everything before the last colon is the host: "a.b.c.d:0" gives "a.b.c.d".
    const std::string host = address.substr(0, address.rfind(':'));
    url_ = "http://" + host + ":" +
           (ports.empty() ? address.substr(address.rfind(':') + 1) : std::to_string(ports[0])) + "/metrics";
}

PrometheusExporter::~PrometheusExporter() = default;

void PrometheusExporter::publish(const HubSnapshot& snapshot) { collectable_->set(snapshot); }

}  // namespace talvern::metrics

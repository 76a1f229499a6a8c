#pragma once

#include <memory>
#include <string>

#include "core/ctl/hub_snapshot.h"

namespace prometheus {
class Exposer;
}

namespace talvern::metrics {

class SnapshotCollectable;

// The metrics server of talvern-ctl export: serves the latest snapshot at
// /metrics in the Prometheus text format. A scrape takes the snapshot held
// at that moment and never waits for the hub.
class PrometheusExporter : public SnapshotSink {
public:
    // Serves at `address` ("a.b.c.d:port", port 0 for any free one); throws
    // std::runtime_error naming the address and the reason when it cannot.
    explicit PrometheusExporter(const std::string& address);
    ~PrometheusExporter() override;
    PrometheusExporter(const PrometheusExporter&) = delete;
    PrometheusExporter& operator=(const PrometheusExporter&) = delete;

    void publish(const HubSnapshot& snapshot) override;
    // The address served, with the port bound.
    const std::string& url() const { return url_; }

private:
    std::shared_ptr<SnapshotCollectable> collectable_;
    std::unique_ptr<prometheus::Exposer> exposer_;
    std::string url_;
};

}  // namespace talvern::metrics

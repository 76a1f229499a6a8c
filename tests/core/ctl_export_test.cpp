#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/ctl/energy_meter.h"
#include "core/ctl/hub_snapshot.h"
#include "core/ctl_rig.h"

namespace talvern {
namespace {

using Micros = sim::VirtualEventLoop::Micros;
constexpr Micros second = 1'000'000;

using Link = testing::CtlLink;

// What the export handed on, with the virtual time it did.
struct Published {
    Micros at;
    HubSnapshot hub;
};

class RecordingSink : public SnapshotSink {
public:
    explicit RecordingSink(sim::VirtualEventLoop& loop) : loop_(loop) {}
    void publish(const HubSnapshot& snapshot) override { published.push_back({loop_.now(), snapshot}); }
    std::vector<Published> published;

private:
    sim::VirtualEventLoop& loop_;
};

// talvern-ctl export on the rig's console, its readings recorded. The run
// ends when `until` says so, or after `limit`.
class ExportRig : public testing::CtlRig {
public:
    explicit ExportRig(Link link, const sim::ResponderOptions& options = {}) : CtlRig(link, "", options) {
        snapshots = &sink;
    }

    int run(const std::function<bool()>& until, Micros limit = 120 * second) {
        const Micros end = rig.loop.now() + limit;
        each_turn = [this, until, end] { return until() || rig.loop.now() >= end; };
        return CtlRig::run({"export"});
    }

    // The snapshots the hub was up in.
    std::vector<Published> up() const {
        std::vector<Published> up;
        for (const Published& p : sink.published)
            if (p.hub.up) up.push_back(p);
        return up;
    }
    const HubSnapshot& last() const { return sink.published.back().hub; }

    RecordingSink sink{rig.loop};
};

class ExportOnBothLinks : public ::testing::TestWithParam<Link> {};
INSTANTIATE_TEST_SUITE_P(Links, ExportOnBothLinks, ::testing::Values(Link::serial, Link::snmp),
                         [](const auto& info) { return info.param == Link::serial ? "Serial" : "Snmp"; });

TEST_P(ExportOnBothLinks, SnapshotsHoldTheHubsValuesAndOnlyWhatTheLinkCarries) {
    ExportRig ex(GetParam());
    ASSERT_EQ(ex.run([&] { return ex.up().size() >= 2; }), ctlDone) << ex.err.str();
    // Before the first sweep the hub is down, with nothing else held.
    EXPECT_EQ(ex.sink.published.front().hub, HubSnapshot{});
    const HubSnapshot& hub = ex.last();
    ASSERT_TRUE(hub.up);
    EXPECT_EQ(hub.name, "KRV824U");
    EXPECT_EQ(hub.firmware_version, "2.3");
    EXPECT_EQ(hub.poe_id_version, "2.3");
    EXPECT_DOUBLE_EQ(hub.consumption_w, ex.model.total_power_dw() / 10.0);
    EXPECT_EQ(hub.budget_w, 370.0);
    ASSERT_EQ(hub.ports.size(), 24U);
    const PortSnapshot& camera = hub.ports[2];
    EXPECT_EQ(camera.number, 3);
    EXPECT_TRUE(camera.enabled);
    EXPECT_EQ(camera.status, DetectionStatus::delivering_power);
    EXPECT_EQ(camera.priority, 3);
    EXPECT_DOUBLE_EQ(camera.power_w, 6.5);
    EXPECT_DOUBLE_EQ(camera.voltage_v, ex.model.port_voltage_dv(2) / 10.0);
    EXPECT_DOUBLE_EQ(camera.current_a, ex.model.port_current_ma(2) / 1000.0);
    EXPECT_DOUBLE_EQ(camera.limit_w, 15.4);
    EXPECT_DOUBLE_EQ(hub.ports[0].power_w, 0);
    // The serial Port Read carries the detected class; no SNMP object does.
    for (const PortSnapshot& port : hub.ports)
        EXPECT_EQ(port.power_class.has_value(), GetParam() == Link::serial) << port.number;
    if (GetParam() == Link::serial) {
        EXPECT_EQ(camera.power_class, 3);
    }
    // Power over the time between the two sweeps, and none on an empty port.
    const std::vector<Published> up = ex.up();
    const double seconds = static_cast<double>(up[1].at - up[0].at) / second;
    EXPECT_NEAR(camera.energy_j, 6.5 * seconds, 6.5 * 0.1);
    EXPECT_EQ(hub.ports[0].energy_j, 0);
}

TEST_P(ExportOnBothLinks, ChangesOnTheHubShowInALaterSnapshot) {
    ExportRig ex(GetParam());
    Micros changed_at = -1;
    const auto shows_changes = [&] {
        if (ex.up().empty()) return false;
        if (changed_at < 0) {
            changed_at = ex.rig.loop.now();
            ex.model.set_port_enabled(5, false);
            ex.model.set_port_description(2, "Camera");
            ex.model.set_port_priority(2, sim::Priority::critical);
            ex.model.set_system_name("Edge 7");
            return false;
        }
        const HubSnapshot& hub = ex.last();
        return hub.up && !hub.ports[5].enabled && hub.ports[5].status == DetectionStatus::off &&
               hub.ports[2].description == "Camera" && hub.ports[2].priority == 1 && hub.name == "Edge 7";
    };
    ASSERT_EQ(ex.run(shows_changes, 120 * second), ctlDone) << ex.err.str();
    ASSERT_TRUE(shows_changes());
    // The serial sweep reads everything every 2 s; over SNMP the name comes
    // with the system pass the export asks for every 30 s.
    EXPECT_LT(ex.rig.loop.now() - changed_at, (GetParam() == Link::serial ? 8 : 40) * second);
}

// The hub falls silent for 20 s once the export has its readings.
void silence_hub(ExportRig& ex, Micros from) {
    if (ex.link_ == Link::snmp) ex.rig.agents.agent_config(testing::ctlAgentAddress).silent_until = from + 20 * second;
}

TEST_P(ExportOnBothLinks, ALostHubIsDownUntilItAnswersAgainAndTheGapCountsNoEnergy) {
    sim::ResponderOptions outage;
    outage.faults.silent_after = 200;  // some sweeps first
    outage.faults.silent_for = 20 * second;
    ExportRig ex(GetParam(), GetParam() == Link::serial ? outage : sim::ResponderOptions{});
    Micros silent_from = -1;
    // When the hub was first seen down after three sweeps, and first up again after that.
    const auto gap = [&ex] {
        const std::vector<Published>& all = ex.sink.published;
        std::pair<Micros, Micros> at{-1, -1};
        int ups = 0;
        for (const Published& p : all) {
            ups += p.hub.up ? 1 : 0;
            if (at.first < 0 && ups >= 3 && !p.hub.up) at.first = p.at;
            if (at.first >= 0 && at.second < 0 && p.hub.up) at.second = p.at;
        }
        return at;
    };
    const auto back_up = [&] {
        if (GetParam() == Link::snmp && silent_from < 0 && ex.up().size() >= 3) {
            silent_from = ex.rig.loop.now();
            silence_hub(ex, silent_from);
        }
        return gap().second >= 0 && ex.up().back().at > gap().second;
    };
    ASSERT_EQ(ex.run(back_up, 180 * second), ctlDone) << ex.err.str();
    const auto [down_at, back_at] = gap();
    ASSERT_GE(down_at, 0);
    ASSERT_GE(back_at, 0);
    // Down: talvern_up 0 and nothing else; the link asked again every few
    // seconds, so the readings return within seconds of the hub.
    for (const Published& p : ex.sink.published)
        if (p.at > down_at && p.at < back_at) {
            EXPECT_EQ(p.hub, HubSnapshot{});
        }
    EXPECT_LT(back_at - down_at, 45 * second);
    // The first sweep after the gap integrates nothing across it.
    double before = 0;
    double after = 0;
    for (const Published& p : ex.sink.published) {
        if (p.hub.up && p.at < down_at) before = p.hub.ports[2].energy_j;
        if (p.at == back_at) after = p.hub.ports[2].energy_j;
    }
    EXPECT_GT(before, 0);
    EXPECT_DOUBLE_EQ(after, before);
    const std::string err = ex.err.str();
    const std::string lost = "does not answer; asking again every few seconds";
    EXPECT_EQ(err.find(lost), err.rfind(lost)) << err;
    EXPECT_NE(err.find(lost), std::string::npos) << err;
}

TEST(ExportSerial, AHubAwayAtTheStartIsAskedAgainUntilItAnswers) {
    ExportRig ex(Link::serial);
    // Nothing on the line for the first 15 s.
    ex.rig.serial.attach(1, nullptr);
    ex.rig.loop.post(15 * second, [&ex] { ex.rig.serial.attach(1, &ex.hub); });
    const Micros start = ex.rig.loop.now();
    ASSERT_EQ(ex.run([&] { return !ex.up().empty(); }, 60 * second), ctlDone) << ex.err.str();
    ASSERT_FALSE(ex.up().empty()) << ex.err.str();
    EXPECT_FALSE(ex.sink.published.front().hub.up);
    EXPECT_LT(ex.up().front().at - start, 25 * second);
    // The probe's message is told once, not at every try.
    const std::string err = ex.err.str();
    EXPECT_NE(err.find("No TALVERN PoE Device!!"), std::string::npos) << err;
    EXPECT_EQ(err.find("No TALVERN PoE Device!!"), err.rfind("No TALVERN PoE Device!!")) << err;
}

TEST(EnergyMeter, IntegratesBetweenSweepsAndNotAcrossGaps) {
    struct Step {
        double at;
        double watts;
        bool interrupt_before;
        double joules;
    };
    const std::vector<Step> steps{
        {100, 10, false, 0},                         // the first sweep: nothing to integrate from
        {102, 20, false, 30},                        // trapezoid: (10 + 20) / 2 * 2 s
        {104, 20, true, 30},                         // after the link was lost: starts afresh
        {105, 20, false, 50}, {200, 20, false, 50},  // sweeps too far apart
        {199, 20, false, 50},                        // the clock stepped back
        {200, 0, false, 60},
    };
    EnergyMeter meter(2, 60);
    for (const Step& step : steps) {
        if (step.interrupt_before) meter.interrupt();
        meter.add(step.at, {step.watts, 0});
        EXPECT_DOUBLE_EQ(meter.joules()[0], step.joules) << "at " << step.at;
        EXPECT_DOUBLE_EQ(meter.joules()[1], 0);
    }
}

TEST(ExportCommandLine, ListenTakesAnAddressAndAPortAndBelongsToExportOnly) {
    const std::vector<std::string> link{"--link", "COM1"};
    auto parse = [&](std::vector<std::string> words) {
        words.insert(words.begin(), link.begin(), link.end());
        return parse_ctl_arguments(words);
    };
    EXPECT_EQ(parse({"export"}).request.listen, "127.0.0.1:9824");
    EXPECT_EQ(parse({"export", "--listen", "0.0.0.0:9100"}).request.listen, "0.0.0.0:9100");
    EXPECT_EQ(parse({"export", "--listen", "127.0.0.1:0"}).error, "");
    for (const char* bad : {"localhost:9824", "127.0.0.1", "127.0.0.1:65536", "127.0.0.1:", "127.0.0.1:9x"})
        EXPECT_NE(parse({"export", "--listen", bad}).error.find("--listen wants"), std::string::npos) << bad;
    EXPECT_NE(parse({"status", "--listen", "127.0.0.1:9824"}).error.find("does not belong"), std::string::npos);
    EXPECT_NE(parse_ctl_arguments({"export"}).error.find("wants --link"), std::string::npos);
}

}  // namespace
}  // namespace talvern

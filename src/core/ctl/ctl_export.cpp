#include "core/ctl/ctl_export.h"

#include <functional>
#include <string>
#include <vector>

#include "core/app/startup.h"
#include "core/console/console.h"
#include "core/ctl/ctl_host.h"
#include "core/ctl/ctl_session.h"
#include "core/ctl/energy_meter.h"
#include "core/ctl/hub_snapshot.h"
#include "core/link/link_shortcut.h"
#include "core/link/supervision.h"
#include "core/platform/event_loop.h"

namespace talvern {

namespace {

constexpr int loopTurnMs = 50;
// Between two tries of a link dialog that found no hub.
constexpr double relinkSeconds = 5;
// Over SNMP the polling cycle reads the system objects only after linking;
// the export asks for a system pass this often, so that the unit's values
// stay fresh.
constexpr double systemPassSeconds = 30;
// Sweeps further apart than this leave a gap in the energy counted.
constexpr double longestEnergyStepSeconds = 60;

class Exporter {
public:
    Exporter(CtlSession& session, SnapshotSink& sink)
        : session_(session), console_(session.console), sink_(sink), energy_(portCount, longestEnergyStepSeconds) {}

    bool run() {
        sink_.publish(HubSnapshot{});
        quiet_repeated_messages();
        answer_link_dialog();
        answer_disconnect_dialog();
        const int id = console_.history.subscribe([this](const PowerSample& sample) { on_sweep(sample); });
        load_main_window(console_);
        std::uint64_t sweeps = console_.history.added();
        double system_pass_at = console_.loop.monotonic_seconds();
        while (!stopped() && session_.host.refusal().empty()) {
            console_.loop.process_events(loopTurnMs);
            if (console_.history.added() != sweeps) {
                // The next sweep loads the hub's settings (names, descriptions,
                // priorities, limits) afresh, so that the export follows them
                // when they change.
                sweeps = console_.history.added();
                console_.state.reload_settings_from_hub();
            }
            if (!session_.serial() && since(system_pass_at) >= systemPassSeconds) {
                console_.state.snmp.restart_cycle();
                system_pass_at = console_.loop.monotonic_seconds();
            }
        }
        console_.history.unsubscribe(id);
        if (session_.interrupted()) return true;
        session_.fail(session_.host.refusal().empty() ? "the console ended" : "");
        return false;
    }

private:
    bool stopped() const { return session_.interrupted() || console_.ended(); }

    double since(double moment) const { return session_.elapsed(moment); }

    void pause(double seconds) {
        const double start = console_.loop.monotonic_seconds();
        while (!stopped() && since(start) < seconds) console_.loop.process_events(loopTurnMs);
    }

    void on_sweep(const PowerSample& sample) {
        std::vector<double> watts;
        for (const PortReading& port : sample.reading.ports) watts.push_back(port.power_mw / 1000.0);
        energy_.add(sample.time.epoch_seconds, watts);
        if (!up_) {
            up_ = true;
            down_told_ = false;
            told_.clear();
            session_.io().err << "talvern-ctl: readings from the hub at " << session_.request.link << std::endl;
        }
        sink_.publish(hub_snapshot(console_, energy_.joules(), session_.io().convert));
    }

    void went_down() {
        up_ = false;
        energy_.interrupt();
        sink_.publish(HubSnapshot{});
        if (down_told_) return;
        down_told_ = true;
        session_.io().err << "talvern-ctl: the hub at " << session_.request.link
                          << " does not answer; asking again every few seconds" << std::endl;
    }

    // While the hub stays away every try tells the same message: it is told once.
    void quiet_repeated_messages() {
        const std::function<void(const std::string&)> tell = session_.host.on_message;
        session_.host.on_message = [this, tell](const std::string& text) {
            if (!up_ && told_ == text) return;
            told_ = text;
            tell(text);
        };
    }

    // The link dialog, at the start and whenever a lost link brings it back,
    // is answered with the hub of --link, again and again until the hub
    // answers the probe.
    void answer_link_dialog() {
        session_.host.answer_form("SelectLink", [this] {
            answer_link_dialog();
            for (;;) {
                if (session_.serial())
                    choose_port_and_link(console_, *session_.request.com_port);
                else
                    choose_agent_and_link(console_, session_.request.link);
                if (!console_.select_link.visible() || stopped()) return;
                went_down();
                pause(relinkSeconds);
            }
        });
    }

    // Nobody is there to press "Continue" on the disconnect window: the export
    // continues as it does, and the console links again after its wait.
    void answer_disconnect_dialog() {
        session_.host.answer_form("DisConnectDialog", [this] {
            went_down();
            answer_disconnect_dialog();
            on_disconnect_continue(console_);
        });
    }

    CtlSession& session_;
    Console& console_;
    SnapshotSink& sink_;
    EnergyMeter energy_;
    bool up_ = false;
    bool down_told_ = false;
    std::string told_;  // the last message told while the hub was away
};

}  // namespace

bool ctl_export(CtlSession& session) {
    SnapshotSink* sink = session.io().snapshots;
    if (sink == nullptr) {
        session.fail("this program serves no metrics");
        return false;
    }
    return Exporter(session, *sink).run();
}

}  // namespace talvern

/*
 * Holds the simulated hub's state: running settings, a flash copy of them, and one PortModel per
 * port, all moved forward by the model's own clock. The single-field port setters read the port's
 * settings, change one field and write the whole set back through set_port_settings. load_saved
 * copies flash into the running settings and restarts every port; the constructor, reset and
 * restore_factory_defaults all end with it.
 */
#include "sim/device/hub_model.h"

#include <stdexcept>

namespace talvern::sim {

// Only 8, 16 or 24 ports are accepted. Flash starts with factory settings, and load_saved then
// makes them the running settings.
HubModel::HubModel(const HubIdentity& identity) : identity_(identity) {
    if (identity_.port_count != 8 && identity_.port_count != 16 && identity_.port_count != 24)
        throw std::invalid_argument("a hub has 8, 16 or 24 ports");
    ports_.assign(static_cast<std::size_t>(identity_.port_count), PortModel(identity_.timing));
    saved_system_ = factory_system();
    saved_ports_.assign(ports_.size(), factory_port());
    load_saved();
}

SystemSettings HubModel::factory_system() { return SystemSettings{}; }
PortSettings HubModel::factory_port() { return PortSettings{}; }

void HubModel::advance(std::int64_t micros) {
    // Zero and negative steps are ignored, so time never runs backwards, and every port advances
    // by the same step.
    if (micros <= 0) return;
    now_ += micros;
    for (PortModel& each : ports_) each.advance(micros);
}

// E.g. with now_ at 5000, advance_to(3000) asks for -2000 and nothing happens.
void HubModel::advance_to(std::int64_t micros) { advance(micros - now_); }

std::uint16_t HubModel::total_power_dw() const {
    // Summed in 32 bits, because 24 ports at 15400 mW already make 369600; divided by 100 that
    // gives 3696 tenths of a watt, with any remainder truncated.
    std::uint32_t milliwatts = 0;
    for (const PortModel& each : ports_) milliwatts += each.reading().power_mw;
    return static_cast<std::uint16_t>(milliwatts / 100);
}

void HubModel::set_system(const SystemSettings& settings) {
    system_ = settings;
    // The name is fitted again, so set_system keeps the same name rule as set_system_name.
    system_.name = fit_text(settings.name);
}

// Both overloads check the range; every per-port accessor reaches a port through them.
PortModel& HubModel::port(int index) {
    if (index < 0 || index >= port_count()) throw std::out_of_range("no port " + std::to_string(index));
    return ports_[static_cast<std::size_t>(index)];
}

const PortModel& HubModel::port(int index) const {
    if (index < 0 || index >= port_count()) throw std::out_of_range("no port " + std::to_string(index));
    return ports_[static_cast<std::size_t>(index)];
}

const PortSettings& HubModel::port_settings(int index) const { return port(index).settings(); }
void HubModel::set_port_settings(int index, const PortSettings& settings) { port(index).set_settings(settings); }

void HubModel::set_port_enabled(int index, bool enabled) {
    PortSettings settings = port_settings(index);
    settings.enabled = enabled;
    set_port_settings(index, settings);
}

void HubModel::set_all_ports_enabled(bool enabled) {
    for (int index = 0; index < port_count(); ++index) set_port_enabled(index, enabled);
}

bool HubModel::all_ports_enabled() const {
    for (const PortModel& each : ports_)
        if (!each.settings().enabled) return false;
    return true;
}

void HubModel::set_port_description(int index, const std::string& description) {
    PortSettings settings = port_settings(index);
    settings.description = fit_text(description);
    set_port_settings(index, settings);
}

void HubModel::set_port_legacy_detection(int index, bool on) {
    PortSettings settings = port_settings(index);
    settings.legacy_detection = on;
    set_port_settings(index, settings);
}

void HubModel::set_port_priority(int index, Priority priority) {
    PortSettings settings = port_settings(index);
    settings.priority = priority;
    set_port_settings(index, settings);
}

void HubModel::set_port_power_limit_mw(int index, std::uint16_t limit) {
    PortSettings settings = port_settings(index);
    settings.power_limit_mw = limit;
    set_port_settings(index, settings);
}

void HubModel::attach_device(int index, const PoweredDevice& device) { port(index).attach(device); }
void HubModel::detach_device(int index) { port(index).detach(); }
const std::optional<PoweredDevice>& HubModel::device(int index) const { return port(index).device(); }

const PortReading& HubModel::reading(int index) const { return port(index).reading(); }

// The reading stores resistance in 2-ohm units; doubling in 32 bits avoids overflow.
std::uint32_t HubModel::port_resistance_ohm(int index) const { return reading(index).resistance_2ohm * 2U; }

void HubModel::load_saved() {
    system_ = saved_system_;
    for (std::size_t index = 0; index < ports_.size(); ++index) {
        ports_[index].set_settings(saved_ports_[index]);
        ports_[index].restart();
    }
}

void HubModel::reset() { load_saved(); }

// Only settings go to flash; devices, readings, time and identity are not saved.
void HubModel::save_to_flash() {
    saved_system_ = system_;
    for (std::size_t index = 0; index < ports_.size(); ++index) saved_ports_[index] = ports_[index].settings();
}

void HubModel::restore_factory_defaults() {
    // Flash is overwritten first, so the running settings that follow come from the factory
    // values.
    saved_system_ = factory_system();
    saved_ports_.assign(ports_.size(), factory_port());
    load_saved();
}

}  // namespace talvern::sim

/*
 * Walks one port through its detection, classification and power-up modes in simulated time.
 * advance spends microseconds against left_, the time left in the current mode, and calls step
 * each time a timed mode runs out. step picks the next mode from the device, the settings and the
 * power limit; enter records that mode, reloads left_ from duration and fills the power fields
 * only in samplingCurrent. attach, detach, restart and any set_settings that changes the walk
 * clear the reading and start again, and off and samplingCurrent last no time, so advance stops in
 * them.
 */
#include "sim/device/port_model.h"

namespace talvern::sim {

namespace {

// Signature resistance seen by discovery, in units of 2 ohms.
constexpr std::uint16_t validSignature = 12500;  // 25 kilo-ohms
constexpr std::uint16_t legacySignature = 5000;  // 10 kilo-ohms
// Reported by discovery R when no device is attached.
constexpr std::uint16_t openCircuit = 0xFFFF;

// Classification current by class, in tenths of a milliampere.
std::uint16_t class_current(int pd_class) {
    static constexpr std::uint16_t currents[] = {20, 105, 185, 280, 400};
    // Classes outside 0 to 4 get no current; class 3, for example, gives 280, that is 28.0 mA.
    return pd_class >= 0 && pd_class <= 4 ? currents[pd_class] : 0;
}

}  // namespace

std::string fit_text(const std::string& text) {
    // "Lab" gains seven blanks; a fourteen-byte text keeps only its first ten bytes.
    std::string fitted = text.substr(0, textLength);
    fitted.resize(textLength, ' ');
    return fitted;
}

std::uint16_t PoweredDevice::current_ma() const {
    if (voltage_dv == 0) return 0;
    // Milliwatts times ten over tenths of a volt gives milliamperes, and adding half the divisor
    // rounds to nearest: 6500 mW at 480 gives 65240 / 480 = 135. A zero voltage above would have
    // divided by zero.
    return static_cast<std::uint16_t>((draw_mw * 10U + voltage_dv / 2U) / voltage_dv);
}

void PortModel::set_settings(const PortSettings& settings) {
    // Priority, power limit and description leave the walk where it is.
    const bool walk_changes = settings.enabled != settings_.enabled ||
                              settings.legacy_detection != settings_.legacy_detection ||
                              settings.bypass_detection != settings_.bypass_detection ||
                              settings.bypass_classification != settings_.bypass_classification ||
                              settings.bypass_powerup != settings_.bypass_powerup;
    settings_ = settings;
    settings_.description = fit_text(settings.description);
    if (walk_changes) {
        restart();
    } else if (reading_.mode == PortMode::samplingCurrent && !within_limit()) {
        enter(PortMode::rampDown);
    }
}

void PortModel::attach(const PoweredDevice& device) {
    device_ = device;
    restart();
}

void PortModel::detach() {
    device_.reset();
    restart();
}

void PortModel::restart() {
    reading_ = PortReading{};
    if (!settings_.enabled) {
        enter(PortMode::off);
        return;
    }
    enter(settings_.bypass_detection ? PortMode::discoveryC : PortMode::discoveryR);
    // Discovery R is skipped: stepping at once lets device_found decide without waiting, and with
    // no device the port falls back to discovery R.
    if (settings_.bypass_detection) step();
}

std::int64_t PortModel::duration(PortMode mode) const {
    switch (mode) {
        case PortMode::discoveryR: return timing_.discovery_r;
        case PortMode::discoveryC: return timing_.discovery_c;
        case PortMode::classification: return timing_.classification;
        case PortMode::rampUp: return timing_.ramp_up;
        case PortMode::rampDown: return timing_.ramp_down;
        case PortMode::off:
        case PortMode::samplingCurrent: return 0;  // stays until something changes
    }
    return 0;
}

void PortModel::enter(PortMode mode) {
    reading_.mode = mode;
    left_ = duration(mode);
    const bool powered = mode == PortMode::samplingCurrent;
    reading_.power_mw = powered ? device_->draw_mw : 0;
    reading_.voltage_dv = powered ? device_->voltage_dv : 0;
    reading_.current_ma = powered ? device_->current_ma() : 0;
    if (mode == PortMode::off) reading_ = PortReading{};
}

bool PortModel::device_found() const {
    if (settings_.bypass_detection) return device_.has_value();
    // Bypassed detection accepts any attached device; otherwise a legacy signature counts only
    // with legacy detection on.
    return device_.has_value() && (!device_->legacy || settings_.legacy_detection);
}

// The limit itself is allowed: 15400 mW on the default limit of 15400 is powered.
bool PortModel::within_limit() const { return device_->draw_mw <= settings_.power_limit_mw; }

// A device that would draw more than the port's limit is not powered.
PortMode PortModel::power_up() const { return within_limit() ? PortMode::samplingCurrent : PortMode::rampDown; }

// Leaves the current mode for the next one.
void PortModel::step() {
    switch (reading_.mode) {
        case PortMode::discoveryR:
            reading_.resistance_2ohm = !device_ ? openCircuit : device_->legacy ? legacySignature : validSignature;
            enter(PortMode::discoveryC);
            return;
        case PortMode::discoveryC:
            // A missing or refused device keeps the port cycling between the two discovery modes.
            if (!device_found()) {
                enter(PortMode::discoveryR);
                return;
            }
            if (settings_.bypass_classification) {
                reading_.detected_class = 0;
                enter(settings_.bypass_powerup ? power_up() : PortMode::rampUp);
                return;
            }
            enter(PortMode::classification);
            return;
        case PortMode::classification:
            reading_.detected_class = device_->legacy ? 0 : device_->pd_class;
            reading_.class_current_dma = device_->legacy ? 0 : class_current(device_->pd_class);
            enter(settings_.bypass_powerup ? power_up() : PortMode::rampUp);
            return;
        case PortMode::rampUp: enter(power_up()); return;
        // An over-limit device goes round the whole walk again.
        case PortMode::rampDown: enter(PortMode::discoveryR); return;
        case PortMode::off:
        case PortMode::samplingCurrent: return;
    }
}

void PortModel::advance(std::int64_t micros) {
    while (micros > 0) {
        if (left_ <= 0) return;  // a steady mode
        // Strictly less, so time exactly equal to what is left ends the mode. One call can cross
        // several modes: with default timing, 1,000,000 from the start of discovery R passes R and
        // C and leaves 100,000 of classification.
        if (micros < left_) {
            left_ -= micros;
            return;
        }
        micros -= left_;
        left_ = 0;
        step();
    }
}

}  // namespace talvern::sim

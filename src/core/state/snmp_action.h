#pragma once

#include <cstdint>

namespace talvern {

// The action the SNMP port pass carries out for the operator.
enum class SnmpAction : std::uint8_t {
    none = 0,
    // Unit actions: one set of a system object, then the progress window.
    unit_reset = 1,
    factory_defaults = 2,
    save_configuration = 3,
    // Writes of the texts the operator edited.
    system_name = 4,
    port_description = 5,
    // The next pass goes to the agent chosen in the hub list.
    agent_switch = 50,
    // Port enables: each port whose switch differs from its box, or all at once.
    port_enables = 51,
    enable_all = 52,
    disable_all = 53,
    // An all-ports write sent, repeated each pass until every port matches.
    enable_all_batch = 100,
    disable_all_batch = 101,
};

constexpr bool is_unit_action(SnmpAction action) {
    return action == SnmpAction::unit_reset || action == SnmpAction::factory_defaults ||
           action == SnmpAction::save_configuration;
}

}  // namespace talvern

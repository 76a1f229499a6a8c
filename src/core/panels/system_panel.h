#pragma once

#include <optional>
#include <string>

#include "core/state/operation.h"

namespace talvern {

class Console;

// The unit's part of the main window: refresh, auto-refresh, reset, factory
// defaults, save to flash, the system name and the port count.
void on_update_system_click(Console& console);  // Update_All
void on_auto_refresh_click(Console& console);   // Interval_Update

// The unit's operations. The window starts them with an empty report and asks
// for the name in a dialog; talvern-ctl gives its report and the name.
void reset_unit(Console& console, OperationReport report);                // TX_SYS_CTRL
void restore_factory_defaults(Console& console, OperationReport report);  // Restore_Default_Button
void save_to_flash(Console& console, OperationReport report);             // Flash_Button
void edit_system_name(Console& console, OperationReport report,
                      const std::optional<std::string>& text = std::nullopt);  // Command2

// SYS_PORT_CNT's key filter: true when the key is kept.
bool port_count_key_allowed(int key);
void on_power_management_off_click(Console& console);  // POWER_MANAGEMENT_OFF

}  // namespace talvern

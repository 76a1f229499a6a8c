#pragma once

namespace talvern {

class Console;

// The unit's part of the main window: refresh, auto-refresh, reset, factory
// defaults, save to flash, the system name and the port count.
void on_update_system_click(Console& console);     // Update_All
void on_auto_refresh_click(Console& console);      // Interval_Update
void on_system_reset_click(Console& console);      // TX_SYS_CTRL
void on_restore_defaults_click(Console& console);  // Restore_Default_Button
void on_flash_save_click(Console& console);        // Flash_Button
void on_system_name_edit_click(Console& console);  // Command2
// SYS_PORT_CNT's key filter: true when the key is kept.
bool port_count_key_allowed(int key);
void on_power_management_off_click(Console& console);  // POWER_MANAGEMENT_OFF

}  // namespace talvern

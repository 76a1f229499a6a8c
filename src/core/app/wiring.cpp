/*
 * Points each main-form click, timer tick and the serial and SNMP callbacks at a lambda that calls
 * its handler with this console. It then leaves the other windows to their own wiring functions.
 * Every lambda holds the console's address, so the console must not move or be copied once wired.
 */
#include "core/app/wiring.h"

#include "core/app/startup.h"
#include "core/auxiliary/auxiliary_wiring.h"
#include "core/console/console.h"
#include "core/console/event_log.h"
#include "core/download/download_commands.h"
#include "core/link/ip_address_dialog.h"
#include "core/link/select_link.h"
#include "core/link/supervision.h"
#include "core/panels/panel_wiring.h"
#include "core/platform/serial_port.h"
#include "core/platform/snmp_manager.h"
#include "core/recording/recording.h"
#include "core/serial/receive.h"
#include "core/serial/scheduler.h"
#include "core/serial/transport.h"
#include "core/snmp/snmp_cycle.h"
#include "core/snmp/snmp_exchange.h"

namespace talvern {

void wire_console(Console& console) {
    MainForm& form = console.main;
    // A copied or moved console would keep handlers that still point at this object.
    Console* c = &console;
    form.ClearDebugLog.on_click = [c] { clear_log(*c); };
    form.Exit.on_click = [c] { exit_program(*c); };
    form.Timer1.on_tick = [c] { on_timer1_tick(*c); };
    form.Timer2.on_tick = [c] { on_timer2_tick(*c); };
    console.serial.set_on_comm([c] { on_comm_event(*c); });
    form.reply_overdue_timer.on_tick = [c] { on_reply_overdue(*c); };
    form.SnmpTimer.on_tick = [c] { on_snmp_timer_tick(*c); };
    console.platform.snmp.set_on_reply([c] { note_snmp_reply(*c); });
    wire_select_link(console);
    wire_ip_address(console);
    wire_supervision(console);
    wire_recording(console);
    wire_auxiliary_windows(console);
    wire_panels(console);
    wire_download(console);
}

}  // namespace talvern

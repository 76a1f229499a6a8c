#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/snmp_manager.h"
#include "core/state/dialog_state.h"
#include "core/state/download_session.h"
#include "core/state/link_supervision.h"
#include "core/state/port_count.h"
#include "core/state/serial_link.h"
#include "core/state/snmp_session.h"
#include "core/state/wait_countdown.h"

namespace talvern {

using Bytes = std::vector<std::uint8_t>;

// The kind of a link to a hub; `none` before any link is set up.
enum class LinkType : std::uint8_t { none, serial, snmp };

// The device and link state shared by every subsystem of the console.
struct LinkState {
    // Connection
    LinkType connection_type = LinkType::serial;   // the kind chosen in the link dialog
    LinkType link_mode = LinkType::none;           // the kind the received data goes to
    LinkType link_type_in_use = LinkType::serial;  // the kind of the link set up last
    bool snmp_polling_off = false;
    std::int32_t com_port = 1;
    std::string agent_address;
    std::string pending_agent_address;
    std::string read_community;
    std::string set_community;
    bool com_scan_found = false;
    // Why the serial port last failed to open, as the operator is told
    // ("COM1 (/dev/ttyS0) could not be opened: ..."); empty once it opens.
    std::string serial_open_failure;
    bool exit_requested = false;
    bool ignore_next_hub_click = false;

    // Request scheduler
    SerialLink serial_link;

    // Settings readback
    bool settings_reload_pending = false;
    std::array<std::uint8_t, portCount + 1> port_settings_loaded{};
    std::array<int, portCount + 2> port_enable_state{};  // 1 disabled, 2 enabled
    // The next System Read and each port's next Port Read load the hub's
    // settings into the controls again.
    void reload_settings_from_hub() {
        std::fill_n(port_settings_loaded.begin(), portCount, 0);
        settings_reload_pending = true;
    }

    // Ports the hub has
    int system_port_count = portCount;

    // Link supervision
    bool link_watch_paused = false;
    LinkSupervision supervision;
    // When the link in use was opened and last gave a good reply, on the
    // event loop's monotonic clock (s); -1: never.
    double link_opened_at = -1;
    double last_good_reply = -1;
    // Counts the runs of Set Link: an SNMP pass under way when it changes was
    // for a link that is gone.
    unsigned link_changes = 0;

    // SNMP cycle and actions
    SnmpSession snmp;

    // Description dialogs (KeyInDialog, PortDialog) and their callers
    DialogState dialogs;

    // Firmware download
    DownloadSession download;

    // The Waiting window's count
    WaitCountdown countdown;

    // Scan ranges: range k holds its five fields at slots 5k to 5k + 4
    static constexpr int scanRangeCount = 20;
    std::array<std::string, 5 * scanRangeCount> scan_ranges{};
    std::string ipset_path;

    // The file readings are recorded to; "" while none is
    std::string recording_path;
};

}  // namespace talvern

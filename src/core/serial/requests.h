#pragma once

#include <cstdint>

namespace talvern {

class Console;

// What a Flash Write does: save the hub's settings, or restore its factory
// defaults.
enum class FlashWrite : std::uint8_t { save_settings, factory_defaults };

// What the folders outside serial/ may ask of the serial link. Each request
// goes out now, or is left pending until the link is free; the scheduler
// serves the pending ones in its fixed order.

// The hub's system status is read; its reply starts the Port Read sweep.
void ask_system_read(Console& console);

// A System Write of the window's system settings.
void write_system_settings(Console& console);
// A Port Write sweep over every port, from the first.
void write_all_ports(Console& console);
// The next System Write goes out as a Reset of the hub, once.
void reset_hub_once(Console& console);
void write_flash(Console& console, FlashWrite what);
// The command just asked for reads or writes once: its reply starts no sweep.
void mark_single_shot(Console& console);

// The link is held for something other than an exchange (a download, a link
// being closed): nothing is sent until it is released.
void hold_link(Console& console);
void release_link(Console& console);
// The link starts afresh: free, no write, sweep or single shot left over,
// and the first System Read pending.
void start_link_afresh(Console& console);
// Nothing can be sent: the link is free with nothing pending.
void abandon_requests(Console& console);

// A reply outside the scheduler's exchanges failed its checksum; returns the
// count with this one.
int count_bad_checksum(Console& console);

}  // namespace talvern

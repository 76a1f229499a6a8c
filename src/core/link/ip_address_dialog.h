#pragma once

namespace talvern {

class Console;

// "Auto Scan IP Address Set": reads the ranges and communities from the
// settings file, lets the operator edit them and writes them all back.
void on_ip_address_set_click(Console& console);
// VScroll1 changed: shows another page of ranges.
void on_ranges_page_change(Console& console);
// "OK" of the dialog.
void on_ip_address_ok(Console& console);
// The communities of the settings file; start-up takes a missing read
// community as "public".
void read_communities(Console& console);
void wire_ip_address(Console& console);

}  // namespace talvern

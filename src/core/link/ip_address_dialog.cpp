/*
 * Runs the dialog that edits the auto-scan IP ranges and the two SNMP communities. The ranges live
 * in state.scan_ranges as flat slots, five per range, shown a page of boxes at a time. Opening
 * loads the slots and communities and shows page 0. Scrolling saves the boxes into the page being
 * left before loading the new one. OK saves the visible page and the communities, and once the
 * modal wait returns everything is written to the settings file.
 */
#include "core/link/ip_address_dialog.h"

#include <utility>

#include "core/console/console.h"
#include "core/link/scan_ranges.h"
#include "core/platform/operator_host.h"
#include "core/platform/profile.h"

namespace talvern {

namespace {

// A community is read with room for 19 characters and the terminator.
constexpr std::size_t communityReadLimit = 19;

std::string& slot(Console& console, int index) { return console.state.scan_ranges[static_cast<std::size_t>(index)]; }

void boxes_to_page(Console& console, int page) {
    IpAddressForm& dialog = console.ip_address;
    for (int j = 1; j <= IpAddressForm::boxesPerPage; ++j)
        slot(console, IpAddressForm::boxesPerPage * page + j - 1) = dialog.Text(j).text();
}

void page_to_boxes(Console& console, int page) {
    IpAddressForm& dialog = console.ip_address;
    for (int j = 1; j <= IpAddressForm::boxesPerPage; ++j)
        dialog.Text(j).set_text(slot(console, IpAddressForm::boxesPerPage * page + j - 1));
}

std::string range_value(Console& console, int k) {
    std::string value;
    // The five slots of range k are joined with a dot after each: "1","2","3","4","5" give
    // "1.2.3.4.5.".
    for (int i = 0; i < 5; ++i) value += slot(console, 5 * k + i) + ".";
    return value;
}

// Writes the 20 ranges and both communities in one go.
void write_settings(Console& console) {
    const LinkState& state = console.state;
    std::vector<ProfileEntry> entries;
    for (int k = 0; k < LinkState::scanRangeCount; ++k)
        entries.push_back({"TCP_IP", "IP_" + std::to_string(k), range_value(console, k)});
    entries.push_back({"Community", "Read", state.read_community});
    entries.push_back({"Community", "Set", state.set_community});
    // All entries go in one write; a failure is only reported to the operator.
    if (!console.platform.profile.write_all(state.ipset_path, entries))
        console.message("The scan ranges and communities could not be saved to " + state.ipset_path + ".");
}

std::string read_community_key(Console& console, const char* key) {
    return console.platform.profile.read(console.state.ipset_path, "Community", key, "", communityReadLimit);
}

}  // namespace

void read_communities(Console& console) {
    console.state.read_community = read_community_key(console, "Read");
    console.state.set_community = read_community_key(console, "Set");
    // Start-up falls back to "public" for an empty read community; opening the dialog shows it
    // empty instead.
    if (console.state.read_community.empty()) console.state.read_community = "public";
}

void on_ip_address_set_click(Console& console) {
    IpAddressForm& dialog = console.ip_address;
    LinkState& state = console.state;
    for (int j = 1; j <= IpAddressForm::boxesPerPage; ++j) dialog.Text(j).set_text("");
    read_scan_ranges(console);
    state.read_community = read_community_key(console, "Read");
    state.set_community = read_community_key(console, "Set");
    dialog.ranges_page = 0;
    page_to_boxes(console, 0);
    // Back to the first page without running the page change: the boxes
    // already show it.
    auto on_change = std::exchange(dialog.VScroll1.on_change, nullptr);
    dialog.VScroll1.set_value(0);
    dialog.VScroll1.on_change = std::move(on_change);
    dialog.txtRcomm.set_text(state.read_community);
    dialog.txtScomm.set_text(state.set_community);
    console.platform.host.show_modal(dialog);
    // If the console ended during the modal wait, nothing is written.
    if (console.ended()) return;
    write_settings(console);
}

void on_ranges_page_change(Console& console) {
    IpAddressForm& dialog = console.ip_address;
    // The boxes still show ranges_page, so they are saved there before the new page is loaded, and
    // ranges_page is updated last.
    boxes_to_page(console, dialog.ranges_page);
    page_to_boxes(console, dialog.VScroll1.value());
    dialog.ranges_page = dialog.VScroll1.value();
}

void on_ip_address_ok(Console& console) {
    IpAddressForm& dialog = console.ip_address;
    LinkState& state = console.state;
    // OK saves only the page now shown; the pages left earlier were saved as the operator scrolled
    // away from them.
    boxes_to_page(console, dialog.VScroll1.value());
    state.read_community = dialog.txtRcomm.text();
    state.set_community = dialog.txtScomm.text();
    if (state.read_community.empty()) {
        console.platform.host.message_box("Can't find read community value, it will be set as public.",
                                          "Community Setting", MessageButtons::ok);
        state.read_community = "public";
    }
    dialog.hide();
}

void wire_ip_address(Console& console) {
    Console* c = &console;
    // The handlers hold the console by pointer, so the console must outlive these controls.
    console.select_link.Command3.on_click = [c] { on_ip_address_set_click(*c); };
    console.ip_address.VScroll1.on_change = [c] { on_ranges_page_change(*c); };
    console.ip_address.Command1.on_click = [c] { on_ip_address_ok(*c); };
}

}  // namespace talvern

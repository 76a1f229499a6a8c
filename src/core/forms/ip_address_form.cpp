/*
 * Builds the IP scan-range dialog: its two tabs, twenty-five three-character range boxes created
 * by number, and community fields capped at twenty characters.
 */
#include "core/forms/ip_address_form.h"

namespace talvern {

namespace {

// Accepts digits and key code 8, the backspace, so a box takes only numbers and erasing.
bool is_octet_key(int key) { return (key >= '0' && key <= '9') || key == 8; }

}  // namespace

IpAddressForm::IpAddressForm() : Form("IPaddress", "Auto Scan IP Address Set") {
    SSTab1.add_item("IP Address");
    SSTab1.add_item("Community Setting");
    SSTab1.set_list_index(0);
    // Boxes are numbered from 1, so Text(n) in the header finds box n at index n - 1.
    for (int number = 1; number <= boxesPerPage; ++number) {
        auto box = std::make_unique<TextBox>("Text" + std::to_string(number));
        box->set_max_length(3);
        box->accepts_key = is_octet_key;
        boxes_.push_back(std::move(box));
    }
    txtRcomm.set_max_length(20);
    txtScomm.set_max_length(20);
}

}  // namespace talvern

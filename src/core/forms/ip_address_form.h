#pragma once

#include <memory>
#include <vector>

#include "core/forms/controls.h"

namespace talvern {

// The dialog "Auto Scan IP Address Set": the IP scan ranges, five to a page,
// and the SNMP communities.
class IpAddressForm : public Form {
public:
    static constexpr int rowsPerPage = 5;
    static constexpr int boxesPerPage = 5 * rowsPerPage;

    IpAddressForm();

    ListControl SSTab1{"SSTab1"};  // tab 0 "IP Address", tab 1 "Community Setting"
    ScrollBar VScroll1{"VScroll1", 0, 3};
    Label Label21{"Label21", "Read community"};
    TextBox txtRcomm{"txtRcomm", "public"};
    Label Label22{"Label22", "Set community"};
    TextBox txtScomm{"txtScomm", "private"};
    Button Command1{"Command1", "OK"};

    // Text1 to Text25: row r holds the five fields of range 5 * ranges_page + r.
    TextBox& Text(int number) { return *boxes_.at(static_cast<std::size_t>(number - 1)); }
    int ranges_page = 0;

private:
    std::vector<std::unique_ptr<TextBox>> boxes_;
};

}  // namespace talvern

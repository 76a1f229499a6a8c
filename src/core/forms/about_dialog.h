#pragma once

#include "core/forms/controls.h"

namespace talvern {

// The About box of the menu "System Operation".
class AboutDialog : public Form {
public:
    AboutDialog() : Form("AboutDialog", "About Talvern KRV824 GUI") {}

    Frame Frame1{"Frame1", ""};
    Label VersionLabel{"VersionLabel", "Talvern KRV824 GUI  Version 2.3  (30 May 2008)"};
    Label NoticeLabel{"NoticeLabel", "Console for the Krv824U 24-port PoE midspan hub"};
    Button OKButton{"OKButton", "OK"};
};

}  // namespace talvern

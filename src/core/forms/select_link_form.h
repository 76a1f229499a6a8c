#pragma once

#include "core/forms/controls.h"

namespace talvern {

// The link selection dialog: how and where the console reaches a hub.
class SelectLinkForm : public Form {
public:
    SelectLinkForm();

    Label Label1{"Label1", "Connection Type"};
    ComboBox SelectCombo1{"SelectCombo1", "USB/soft RS232"};
    Label Label2{"Label2", "Port"};
    ComboBox PortCombo1{"PortCombo1", "COM1"};
    Label PortPath{"PortPath", ""};  // the device path of the chosen port
    Button Command3{"Command3", "Auto Scan IP Address Set"};
    Button Command1{"Command1", "Auto Scan"};
    ProgressBar ProgressBar1{"ProgressBar1"};
    Frame ListFrame3{"ListFrame3", "Connect List "};
    ListBox LinkList1{"LinkList1"};
    Button Command2{"Command2", "Exit Talvern GUI"};
    Button OKButton{"OKButton", "Linking"};
    Label Label3{"Label3", "TimeOut (s) = "};
    TextBox Text1{"Text1", "1"};
};

}  // namespace talvern

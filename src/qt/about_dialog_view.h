#pragma once

#include "qt/form_dialog.h"

namespace talvern {
class AboutDialog;
}

namespace talvern::qt {

// The About box: the version line, the notice line and "OK".
class AboutDialogView : public FormDialog {
public:
    AboutDialogView(AboutDialog& form, QWidget* owner);
};

}  // namespace talvern::qt
